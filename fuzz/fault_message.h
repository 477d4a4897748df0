// What both fuzz targets ask of a fault: the reader reports every one as a tk::Exception whose
// message begins with the line it found it on.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "toolkit/core/exception.h"

namespace fuzz_support {

inline void CheckFaultMessage(const tk::Exception& error) {
  const std::string_view message = error.what();
  std::size_t at = 5;
  if (message.rfind("line ", 0) == 0)
    while (at < message.size() && message[at] >= '0' && message[at] <= '9') ++at;
  if (at > 5 && message.substr(at, 2) == ": ") return;
  std::fprintf(stderr, "fault without a line: %s\n", error.what());
  std::abort();
}

}  // namespace fuzz_support
