// The test main: lists tests without a display (test discovery runs at build time in some
// set-ups) and brings the application up before running them. Under the sanitizers it also
// checks for leaks once the tests are done (see CheckForLeaks).
#include <gtest/gtest.h>

#include "toolkit/application.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_LEAK_CHECK 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define TARNWICK_LEAK_CHECK 1
#endif

#ifdef TARNWICK_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// LeakSanitizer's check, at a point of our choosing rather than at exit: every fixture is gone,
// while the application, the shared web context and WebKit's threads are still up.
// At exit the check would run after the program's static objects (the web context among them)
// have been destroyed, with WebKit perhaps still winding down. The check ends the process with
// a report if anything leaked, and the end-of-process check does not run after it.
void CheckForLeaks() {
#ifdef TARNWICK_LEAK_CHECK
  __lsan_do_leak_check();
#endif
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests)) tk::Application->Initialize();
  const int result = RUN_ALL_TESTS();
  CheckForLeaks();
  return result;
}
