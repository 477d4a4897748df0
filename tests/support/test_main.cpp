// The test main: lists tests without a display (test discovery runs at build time in some
// set-ups) and brings the application up before running them.
#include <gtest/gtest.h>

#include "toolkit/application.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests)) tk::Application->Initialize();
  return RUN_ALL_TESTS();
}
