// Media the web expects: an mp4/H.264 clip plays in the real view (GStreamer's libav decoder).
// The clip (tests/data/clip-h264.mp4, 3 s of 64x48 at 10 frames a second, 3.3 KB) was made once with
//   gst-launch-1.0 videotestsrc num-buffers=30 pattern=ball ! video/x-raw,width=64,height=48,framerate=10/1 !
//     x264enc bitrate=8 key-int-max=30 ! video/x-h264,profile=constrained-baseline ! mp4mux faststart=true !
//     filesink location=clip-h264.mp4
// with gstreamer1.0-plugins-ugly and gstreamer1.0-tools from Debian, installed only for that.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/main_loop.h"
#include "support/page.h"
#include "support/stream_server.h"
#include "support/test_form.h"
#include "toolkit/web/webbrowser.h"

namespace {

using namespace testing_support;

std::string Clip() {
  std::ifstream in(TEST_DATA "/clip-h264.mp4", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Media, AnH264ClipPlaysItsPlayingEventFiresAndItsTimeAdvances) {
  TestForm form;
  auto* browser = form.Add<tk::TWebBrowser>({0, 0, 320, 240});
  ASSERT_TRUE(form.ShowAndWait());
  StreamServer server;
  const std::string clip = Clip();
  ASSERT_GT(clip.size(), 1000u);
  server.Serve("/clip.mp4", {"Content-Type: video/mp4\r\n", clip});
  // Muted, so that autoplay needs no click.
  server.Serve("/page", {"Content-Type: text/html\r\n",
                         "<video id=v muted autoplay src='/clip.mp4'></video><script>"
                         "var seen = [];"
                         "v.addEventListener('playing', () => seen.push('playing'));"
                         "v.addEventListener('error', () => seen.push('error ' + v.error.code));"
                         "</script>"});
  LoadWatcher loads(browser->View());
  browser->Navigate(tk::FromUtf8(server.Url("/page")));
  ASSERT_TRUE(loads.WaitForFinished());
  EXPECT_EQ(Evaluate(browser->View(), "v.canPlayType('video/mp4; codecs=\"avc1.42E01E\"')"), "probably");
  ASSERT_TRUE(RunUntil([&] { return Evaluate(browser->View(), "seen.join()") != ""; }, 30s));
  EXPECT_EQ(Evaluate(browser->View(), "seen.join()"), "playing");
  // Three seconds long: it gets past half a second well within the time allowed.
  EXPECT_TRUE(RunUntil([&] { return std::stod(Evaluate(browser->View(), "v.currentTime")) > 0.5; }, 30s))
      << Evaluate(browser->View(), "v.currentTime");
}

}  // namespace
