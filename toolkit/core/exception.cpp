#include "toolkit/core/exception.h"

#include <cstdio>

namespace tk {
namespace {

// Before anyone installs a display, an exception must still reach someone.
void PrintException() noexcept {
  try {
    throw;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Error: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "Error\n");
  }
}

}  // namespace

Overridable<ExceptionSink>& ExceptionSinkSlot() {
  static Overridable<ExceptionSink> slot(PrintException);
  return slot;
}

void HandleEventException() noexcept { ExceptionSinkSlot().Current()(); }

}  // namespace tk
