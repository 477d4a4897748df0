#include "toolkit/exception.h"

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

ExceptionSink current_sink = PrintException;

}  // namespace

ExceptionSink SetExceptionSink(ExceptionSink sink) noexcept {
  const ExceptionSink previous = current_sink;
  current_sink = sink ? sink : PrintException;
  return previous;
}

void HandleEventException() noexcept { current_sink(); }

}  // namespace tk
