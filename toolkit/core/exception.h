// Exception: the one error type of the layer and of programs built on it. It carries a message
// for the user; what() gives the same message in UTF-8.
//
// Also the place where exceptions that reach the edge of an event (a GTK signal, an idle call)
// go: whoever shows errors to the user installs a sink; until then they are printed.
#pragma once

#include <exception>
#include <string>

#include "toolkit/core/override.h"
#include "toolkit/core/text.h"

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

// Receives the exception being handled (it may rethrow it with `throw;`). Must not throw.
using ExceptionSink = void (*)() noexcept;

// The sink in use: one that prints, unless replaced.
Overridable<ExceptionSink>& ExceptionSinkSlot();

// Hands the exception being handled to the sink. Call only from inside a catch block.
void HandleEventException() noexcept;

// Runs action at the edge of an event (a C callback): whatever it throws goes to the sink, since
// no C++ exception may unwind through C frames.
template <class F>
void Guarded(F&& action) noexcept {
  try {
    action();
  } catch (...) {
    HandleEventException();
  }
}

}  // namespace tk
