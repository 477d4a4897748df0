// A long session in one window: memory must level off instead of growing with the pages seen.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "main_form.h"
#include "support/http_server.h"
#include "support/processes.h"

namespace {

using namespace testing_support;

// Resident memory of this (the UI) process, in KiB, after giving freed memory back.
long ResidentKiB() {
  malloc_trim(0);
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

TEST_F(MainForm, ThreeHundredPagesInARowLevelOff) {
  HttpServer server;
  std::string filler;
  for (int i = 0; i < 200; ++i) filler += "<p>Some text to lay out, line " + std::to_string(i) + ".</p>";
  for (int i = 0; i < 20; ++i) server.Page('/' + std::to_string(i), "<h1>page " + std::to_string(i) + "</h1>" + filler);

  std::map<int, long> resident;
  for (int step = 1; step <= 300; ++step) {
    switch (step % 5) {
      case 0:
        form->WebBrowser1->Navigate(tk::FromUtf8(server.Url('/' + std::to_string(step % 20))));
        break;
      case 1:
        form->WebBrowser1->Navigate(tk::FromUtf8(server.Url('/' + std::to_string((step + 7) % 20))));
        break;
      case 2:
        form->WebBrowser1->GoBack();
        break;
      case 3:
        form->WebBrowser1->GoForward();
        break;
      case 4:
        step % 10 == 4 ? form->WebBrowser1->Reload() : form->MenuItemSetSourceClick(nullptr);
        break;
    }
    ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(view()); })) << "step " << step;
    if (step == 50 || step == 150 || step == 300) resident[step] = ResidentKiB();
  }
  std::printf("UI process resident memory: %ld KiB at 50 pages, %ld at 150, %ld at 300\n", resident[50], resident[150],
              resident[300]);
  // Levelling off: the last 150 pages may not add a page's worth of memory each (a leaked
  // document of this size is several hundred KiB).
  EXPECT_LT(resident[300] - resident[150], 150 * 64) << "KiB gained over the last 150 pages";
  EXPECT_LE(DescendantsNamed("WebKitWebProcess").size(), 4u);
}

}  // namespace
