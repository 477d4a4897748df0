// A download as the user sees it, on its own: its state, its status line and who hears of each
// change; no engine, no window.
#include "toolkit/core/download.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using tk::DownloadState;

const std::string kNbsp = "\u00a0";  // GLib puts one between a size and its unit

TEST(Download, RunsFromTheAnswerToItsEndAndTellsItsObserversOfEachChange) {
  tk::Download download([] {});
  int changes = 0;
  const tk::Subscription watching = download.Watch([&] { ++changes; });
  EXPECT_EQ(download.State(), DownloadState::Asking);
  EXPECT_EQ(download.Path(), "");
  EXPECT_EQ(download.Status(), "");

  download.Accepted("/home/u/Downloads/report.pdf");
  EXPECT_EQ(download.State(), DownloadState::Running);
  EXPECT_EQ(download.Path(), "/home/u/Downloads/report.pdf");
  EXPECT_EQ(download.Status(), "Starting\u2026");
  EXPECT_EQ(changes, 1);

  download.Progress(1000, 0);  // no size announced: no bar
  EXPECT_EQ(download.Status(), "1.0" + kNbsp + "kB");
  EXPECT_EQ(download.Fraction(), std::nullopt);
  download.Progress(500000, 1000000);
  EXPECT_EQ(download.Status(), "500.0" + kNbsp + "kB of 1.0" + kNbsp + "MB");
  EXPECT_EQ(download.Fraction(), 0.5);
  download.Progress(2000000, 1000000);  // more than announced: the bar stays full
  EXPECT_EQ(download.Fraction(), 1.0);
  EXPECT_EQ(changes, 4);
}

TEST(Download, EachEndIsFinalAndSaysHowItEnded) {
  const struct {
    const char* name;
    std::function<void(tk::Download&)> end;
    DownloadState state;
    std::string status;
    std::optional<double> fraction;
  } cases[] = {
      {"done", [](tk::Download& d) { d.Finished(1000000); }, DownloadState::Done, "Done: 1.0" + kNbsp + "MB saved.",
       1.0},
      {"failed", [](tk::Download& d) { d.Failed("the disk is full."); }, DownloadState::Failed,
       "Failed: the disk is full.", 0.25},
      {"cancelled", [](tk::Download& d) { d.Cancelled(); }, DownloadState::Cancelled, "Cancelled.", 0.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tk::Download download([] {});
    download.Accepted("/tmp/file");
    download.Progress(250, 1000);
    int changes = 0;
    const tk::Subscription watching = download.Watch([&] { ++changes; });
    c.end(download);
    EXPECT_TRUE(download.Ended());
    EXPECT_EQ(download.State(), c.state);
    EXPECT_EQ(download.Status(), c.status);
    EXPECT_EQ(download.Fraction(), c.fraction);
    EXPECT_EQ(changes, 1);
    // What the engine reports after the end changes nothing.
    download.Progress(900, 1000);
    download.Finished(1000);
    download.Failed("late");
    download.Cancelled();
    EXPECT_EQ(download.State(), c.state);
    EXPECT_EQ(download.Status(), c.status);
    EXPECT_EQ(changes, 1);
  }
}

TEST(Download, TheUserCanCancelOnlyWhileItRuns) {
  int asked = 0;
  tk::Download download([&] { ++asked; });
  download.Cancel();
  EXPECT_EQ(asked, 0) << "while the question is open";
  download.Accepted("/tmp/file");
  download.Cancel();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(download.State(), DownloadState::Running) << "until whoever carries it out says it stopped";
  download.Cancelled();
  download.Cancel();
  EXPECT_EQ(asked, 1);
}

TEST(Download, AnObserverIsToldUntilItsSubscriptionEndsEvenFromInsideItsOwnCall) {
  auto download = std::make_unique<tk::Download>([] {});
  int first = 0, second = 0;
  tk::Subscription second_watch;
  tk::Subscription first_watch = download->Watch([&] {
    ++first;
    first_watch.End();   // its own, while it runs
    second_watch.End();  // another's, whose turn has not come
  });
  second_watch = download->Watch([&] { ++second; });
  download->Accepted("/tmp/file");
  download->Progress(1, 2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);

  tk::Subscription outliving = download->Watch([] {});
  download.reset();
  outliving.End();  // the download has gone: nothing to take it off
}

}  // namespace
