// The test main: lists tests without a display (test discovery runs at build time in some
// set-ups) and brings the application up before running them. After each test it checks that
// the objects the test named are gone; under the sanitizers it also checks for leaks once the
// tests are done.
#include <gtest/gtest.h>

#include "support/leak_check.h"
#include "support/lifetimes.h"
#include "toolkit/core/programfiles.h"
#include "toolkit/widgets/application.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The build's web process extension: a test program does not lie beside it.
  const tk::ScopedOverride web_extensions(tk::WebExtensionsFolderSlot(), std::string(TEST_WEB_EXTENSIONS));
  if (!GTEST_FLAG_GET(list_tests)) tk::Application->Initialize();
  testing_support::CheckLifetimesAfterEachTest();
  const int result = RUN_ALL_TESTS();
  testing_support::CheckForLeaks();
  return result;
}
