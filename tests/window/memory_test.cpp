// A page that uses more memory than a page may is ended and replaced by a page saying so;
// Reload tries it again. The limit is lowered for this binary through the layer's own setting,
// before the web engine starts, so that the test stays small.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "main_form.h"
#include "support/http_server.h"
#include "support/input.h"
#include "support/recording_dialogs.h"
#include "toolkit/web/webengine.h"

namespace {

using namespace testing_support;
using testing::HasSubstr;

constexpr unsigned kTestLimitMiB = 256;
// Set while the program starts, before the test main brings the engine up.
const bool kLimitSet = (tk::SetPageMemoryLimit(kTestLimitMiB), true);

// Grows by 32 MiB every 50 ms. It stops by itself at 1.5 GiB, so that a layer that failed to
// end it could not take the machine's memory.
const std::string kGrowingPage =
    "<p>growing</p><script>const kept = [];"
    "const grow = setInterval(() => { kept.push(new Uint8Array(32 << 20).fill(1));"
    "  if (kept.length >= 48) clearInterval(grow); }, 50)</script>";

class Memory : public MainForm {
 protected:
  HttpServer server;
  RecordingDialogs dialogs;
};

TEST_F(Memory, APagePastTheLimitIsReplacedByAPageSayingSoAndReloadTriesAgain) {
  ASSERT_TRUE(kLimitSet);
  ASSERT_EQ(tk::PageMemoryLimit(), kTestLimitMiB);
  server.Page("/growing", kGrowingPage);
  form->WebBrowser1->Navigate(tk::FromUtf8(server.Url("/growing")));
  ASSERT_TRUE(WaitForText(view(), "too much memory"));
  EXPECT_THAT(ShownText(view()), HasSubstr(server.Url("/growing")));

  Click(form->ButtonReload->Widget());
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount("/growing") == 2; }));
  EXPECT_TRUE(WaitForText(view(), "too much memory"));
  EXPECT_TRUE(dialogs.Shown().empty());
}

}  // namespace
