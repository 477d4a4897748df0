// Leak checking in the sanitizer build: the check the test main runs once the tests are done,
// and a pause for what a system library is known to leak. Both do nothing in other builds.
#pragma once

namespace testing_support {

// LeakSanitizer's check, at a point of our choosing rather than at exit: every fixture is gone,
// while the application, the shared web context and WebKit's threads are still up. At exit the
// check would run after the program's static objects (the web context among them) have been
// destroyed, with WebKit perhaps still winding down. The check ends the process with a report
// if anything leaked, and the end-of-process check does not run after it.
void CheckForLeaks();

// While one lives, what this thread allocates is left out of the leak check. Only for a known
// leak of a system library's, named where it is used.
class LeaksUnchecked {
 public:
  LeaksUnchecked();
  ~LeaksUnchecked();
  LeaksUnchecked(const LeaksUnchecked&) = delete;
  LeaksUnchecked& operator=(const LeaksUnchecked&) = delete;
};

}  // namespace testing_support
