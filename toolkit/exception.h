// Exception: the one error type of the layer and of programs built on it. It carries a message
// for the user; what() gives the same message in UTF-8.
#pragma once

#include <exception>
#include <string>

#include "toolkit/text.h"

namespace tk {

class Exception : public std::exception {
 public:
  explicit Exception(UString message) : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

  const UString& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  UString message_;
  std::string utf8_;
};

}  // namespace tk
