// Downloads through the user, on the real engine: pages from a loopback server start them, a
// stand-in answers the save question (a modal dialog cannot be driven in-process), and the
// files on disk, each download's model and the server's view of each transfer say what happened.
#include "toolkit/web/downloads.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "support/lifetimes.h"
#include "support/main_loop.h"
#include "support/page.h"
#include "support/stream_server.h"
#include "support/test_form.h"
#include "toolkit/web/webbrowser.h"
#include "toolkit/web/webengine.h"
#include "toolkit/widgets/savequestion.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Stands in for the file chooser: keeps each question for the test to answer.
struct Questions {
  // The answer is a callback the test may call whenever it likes: with a path to save there, or
  // with nullopt to cancel.
  struct Asked {
    tk::SaveRequest request;
    tk::SaveAnswer answer;
  };
  std::vector<Asked> asked;
};

class QuestionStandIn : public tk::ISaveQuestion {
 public:
  explicit QuestionStandIn(std::shared_ptr<Questions> questions) : questions_(std::move(questions)) {}
  // Returns without answering, so the download stays undecided until the test calls the stored
  // answer.
  void Ask(const tk::SaveRequest& request, tk::SaveAnswer answer) override {
    questions_->asked.push_back({request, std::move(answer)});
  }

 private:
  std::shared_ptr<Questions> questions_;
};

// Makes a pattern in which a lost or misplaced piece shows. The i / 251 term keeps it from
// repeating every 256 bytes: byte 0 is 0, but byte 256 is (1792 + 1) & 0xFF = 1.
std::string Bytes(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return body;
}

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A set, so that comparisons do not depend on the order in which the folder lists its entries.
std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string Names(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += name + " ";
  return out;
}

// The name offered climbs a folder and starts with a dot; the tests expect the question to propose
// plain "report.pdf".
const std::string kAttachment =
    "Content-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename=\"../.report.pdf\"\r\n";

class Downloads : public testing::Test {
 protected:
  void SetUp() override {
    // Connected before any page is opened, so that the engine's object for each download is
    // watched from its start.
    g_signal_connect(tk::SharedWebContext(), "download-started", G_CALLBACK(Started), nullptr);
    folder = tk::TakeText(g_dir_make_tmp("downloads-XXXXXX", nullptr));
    browser = form.Add<tk::TWebBrowser>({0, 0, 400, 300});
    ASSERT_TRUE(form.ShowAndWait());
  }
  void TearDown() override {
    // The context is shared and outlives this test, so the handler has to be taken off by hand.
    g_signal_handlers_disconnect_by_func(tk::SharedWebContext(), reinterpret_cast<gpointer>(Started), nullptr);
    // The user closes the windows of what this test downloaded.
    for (const auto& download : accepted)
      if (GtkWindow* window = WindowOf(*download)) {
        // Named before the click, which may destroy the window.
        ExpectGoneAfterTest(window);
        ClickButton(window, "C_lose");
      }
    fs::remove_all(folder);
  }
  static void Started(WebKitWebContext*, WebKitDownload* download, gpointer) { ExpectGoneAfterTest(download); }

  // Serves a page that goes to target by itself.
  void OpenPageLeadingTo(const std::string& target) {
    // The script makes the page itself start the navigation, unlike a test that gives the file's
    // address to Navigate. A target such as "/file" resolves against this server.
    server.Serve("/page", {"Content-Type: text/html\r\n", "<script>location.href='" + target + "'</script>"});
    browser->Navigate(tk::FromUtf8(server.Url("/page")));
  }

  bool WaitForQuestions(std::size_t count) {
    return RunUntil([&] { return questions->asked.size() >= count; });
  }

  // The download saving to path, once the question is answered.
  const tk::Download* Download(const fs::path& path) const {
    // Finds nothing until the download has been accepted, which is why callers test for null or
    // wait.
    for (const auto& download : accepted)
      if (download->Path() == path.string()) return download.get();
    return nullptr;
  }
  std::string StatusOf(const fs::path& path) const { return Download(path) ? Download(path)->Status() : "(none)"; }
  bool WaitForState(const fs::path& path, tk::DownloadState state) {
    return RunUntil([&] { return Download(path) && Download(path)->State() == state; });
  }

  // The window showing download, while it is on the screen.
  static GtkWindow* WindowOf(const tk::Download& download) {
    // Windows are told apart by title alone: saving to report.pdf gives "report.pdf – Download".
    // Downloads open together therefore need different file names.
    const std::string title = fs::path(download.Path()).filename().string() + " \u2013 Download";
    // The list belongs to the caller and is freed here, but the windows in it do not.
    const tk::GPtr<GList> windows(gtk_window_list_toplevels());
    for (GList* item = windows.get(); item; item = item->next) {
      GtkWindow* window = GTK_WINDOW(item->data);
      if (gtk_widget_get_visible(GTK_WIDGET(window)) && g_strcmp0(gtk_window_get_title(window), title.c_str()) == 0)
        return window;
    }
    return nullptr;
  }

  // Searches the whole widget tree for a visible button whose label matches exactly, mnemonic
  // underscore included ("_Cancel", not "Cancel"). False means there was none.
  static bool ClickButton(GtkWindow* window, const std::string& label) {
    GtkWidget* found = nullptr;
    // A named std::function lets the walk call itself. GTK takes only a plain function, so the
    // walk's address travels as the user data.
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* widget) {
      if (GTK_IS_BUTTON(widget) && gtk_widget_get_visible(widget) && gtk_button_get_label(GTK_BUTTON(widget)) &&
          label == gtk_button_get_label(GTK_BUTTON(widget)))
        found = widget;
      if (GTK_IS_CONTAINER(widget))
        gtk_container_foreach(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer w) { (*static_cast<std::function<void(GtkWidget*)>*>(w))(child); }, &walk);
    };
    walk(GTK_WIDGET(window));
    // Clicked only once the walk is over, since a click may destroy the widgets being walked.
    if (found) gtk_button_clicked(GTK_BUTTON(found));
    return found != nullptr;
  }

  bool WaitForServerToSeeTheClientLeave(const std::string& path) {
    // A transfer that ended with the client still there keeps this waiting until it times out, so
    // it comes out as false.
    return RunUntil([&] {
      for (const auto& request : server.Requests())
        if (request.path == path && request.ended) return request.client_left;
      return false;
    });
  }

  TestForm form;
  tk::TWebBrowser* browser = nullptr;
  StreamServer server;
  std::shared_ptr<Questions> questions = std::make_shared<Questions>();
  QuestionStandIn stand_in{questions};
  // Declared after stand_in and so destroyed before it: the slot's override ends while the object
  // it points to still exists.
  const tk::ScopedOverride<tk::ISaveQuestion*> stand_in_in_place{tk::SaveQuestionSlot(), &stand_in};
  // Holding the models here lets a test read a download's state and status after its window has
  // gone.
  std::vector<std::shared_ptr<tk::Download>> accepted;
  // Declared after accepted, so the subscription ends before the list its callback fills.
  const tk::Subscription watching =
      tk::WatchDownloads(tk::SharedWebContext(), [this](const auto& download) { accepted.push_back(download); });
  fs::path folder;
};

TEST_F(Downloads, AnAttachmentIsAskedForAndSavedWhereChosenWithItsExactBytes) {
  const std::string body = Bytes(600 * 1024);
  // 600 KiB in pieces of 64 KiB makes 10 pieces, and 30 ms after each gives about 300 ms in which
  // the partial file can be seen.
  server.Serve("/file", {kAttachment, body, 64 * 1024, 30});
  OpenPageLeadingTo("/file");
  ASSERT_TRUE(WaitForQuestions(1));
  const tk::SaveRequest& request = questions->asked[0].request;
  EXPECT_EQ(request.name, "report.pdf");
  EXPECT_EQ(request.folder, tk::DefaultSaveFolder());
  EXPECT_EQ(request.parent, form.Window());
  // Leaves time for a file written too early to appear.
  RunFor(300ms);
  EXPECT_TRUE(FilesIn(folder).empty()) << "written before the user answered";

  const fs::path chosen = folder / "chosen name.pdf";
  questions->asked[0].answer(chosen.string());
  // While it arrives the chosen name does not exist: only a partial file beside it.
  ASSERT_TRUE(RunUntil([&] { return !FilesIn(folder).empty(); }));
  EXPECT_FALSE(fs::exists(chosen));
  ASSERT_TRUE(WaitForState(chosen, tk::DownloadState::Done)) << StatusOf(chosen);
  EXPECT_EQ(ReadAll(chosen), body);
  EXPECT_EQ(FilesIn(folder), std::set<std::string>{"chosen name.pdf"});
  // Only the start is compared, as the status may say more after "Done".
  EXPECT_EQ(StatusOf(chosen).rfind("Done", 0), 0u) << StatusOf(chosen);
  EXPECT_EQ(questions->asked.size(), 1u);
}

TEST_F(Downloads, CancelInTheQuestionWritesNothingAndStopsTheTransfer) {
  // 16 MiB in pieces of 64 KiB is 256 pieces, so the pauses alone take about 5 seconds and the
  // cancel lands well before the end.
  server.Serve("/file", {kAttachment, Bytes(16 << 20), 64 * 1024, 20});
  OpenPageLeadingTo("/file");
  ASSERT_TRUE(WaitForQuestions(1));
  questions->asked[0].answer(std::nullopt);
  ASSERT_TRUE(WaitForServerToSeeTheClientLeave("/file"));
  // Fewer bytes than the whole body shows that the transfer was stopped, not merely thrown away on
  // arrival.
  EXPECT_LT(server.Requests().back().sent, std::size_t(16 << 20));
  RunFor(200ms);
  EXPECT_TRUE(FilesIn(folder).empty());
  EXPECT_TRUE(FilesIn(tk::DefaultSaveFolder()).count("report.pdf") == 0);
}

TEST_F(Downloads, APageGetsOneQuestionAtATimeAndWhatItStartsMeanwhileIsStopped) {
  std::string frames;
  for (int i = 0; i < 20; ++i) {
    const std::string path = "/file" + std::to_string(i);
    // Each body takes 64 pieces and at least 1.28 seconds, so a transfer that is stopped at once
    // cannot have finished first.
    server.Serve(path, {kAttachment, Bytes(4 << 20), 64 * 1024, 20});
    frames += "<iframe src='" + path + "'></iframe>";
  }
  server.Serve("/page", {"Content-Type: text/html\r\n", frames});
  browser->Navigate(tk::FromUtf8(server.Url("/page")));
  // Every transfer but the one asked about ends at once, the client gone.
  const auto stopped = [&] {
    // Counts file transfers the client left; the page's own request does not match the prefix.
    int count = 0;
    for (const auto& request : server.Requests())
      if (request.path.rfind("/file", 0) == 0 && request.ended && request.client_left) ++count;
    return count;
  };
  // Of the 20 frames one waits behind the open question, which leaves 19. The comparison is exact,
  // so stopping that one as well would fail the test.
  ASSERT_TRUE(RunUntil([&] { return stopped() == 19; }, 60s)) << stopped();
  EXPECT_EQ(questions->asked.size(), 1u);

  // Refusing the only question must end the twentieth transfer too.
  questions->asked[0].answer(std::nullopt);
  ASSERT_TRUE(RunUntil([&] { return stopped() == 20; }));
  for (const auto& request : server.Requests()) EXPECT_LT(request.sent, std::size_t(4 << 20)) << request.path;
  // Still one: the downloads stopped meanwhile were not queued to be asked about later.
  EXPECT_EQ(questions->asked.size(), 1u);
  EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(Downloads, AResponseTheViewCannotShowIsOfferedRatherThanDropped) {
  const std::string body = Bytes(5000);
  // No Content-Disposition here: the type alone makes it a download, and the proposed name comes
  // from the last part of the path.
  server.Serve("/data/archive.bin", {"Content-Type: application/octet-stream\r\n", body});
  OpenPageLeadingTo("/data/archive.bin");
  ASSERT_TRUE(WaitForQuestions(1));
  EXPECT_EQ(questions->asked[0].request.name, "archive.bin");
  const fs::path chosen = folder / "archive.bin";
  questions->asked[0].answer(chosen.string());
  ASSERT_TRUE(WaitForState(chosen, tk::DownloadState::Done));
  EXPECT_EQ(ReadAll(chosen), body);
}

TEST_F(Downloads, AFileAddressTypedIsAskedForAndThePageShownStaysAndReloads) {
  // Made before the first load so that the later count covers them all.
  LoadWatcher loads(browser->View());
  browser->LoadFromStrings(u"<p>the page shown</p>", u"");
  ASSERT_TRUE(loads.WaitForFinished(1));
  server.Serve("/file", {kAttachment, Bytes(1000)});
  browser->Navigate(tk::FromUtf8(server.Url("/file")));
  ASSERT_TRUE(WaitForQuestions(1));
  questions->asked[0].answer(std::nullopt);
  // Gives the view time to change the page, if it were going to.
  RunFor(500ms);
  EXPECT_EQ(ShownText(browser->View()), "the page shown");
  // The view still knows what it shows: markup, which Reload gives again.
  browser->Reload();
  // Three loads finish: the markup, the navigation that turned into a download, and the reload.
  ASSERT_TRUE(RunUntil([&] { return loads.Finished() >= 3; }));
  EXPECT_EQ(ShownText(browser->View()), "the page shown");
  // A reload that fetched the file's address again would have raised a second question.
  EXPECT_EQ(questions->asked.size(), 1u);
}

TEST_F(Downloads, ADownloadCutShortByTheServerFailsAndLeavesNothing) {
  StreamServer::Response cut{kAttachment, Bytes(400 * 1024), 32 * 1024, 10};
  // The head announces 409600 bytes but the connection closes after 102400, sent as three pieces
  // of 32 KiB and one of 4 KiB.
  cut.cut_after = 100 * 1024;
  server.Serve("/file", cut);
  OpenPageLeadingTo("/file");
  ASSERT_TRUE(WaitForQuestions(1));
  const fs::path chosen = folder / "report.pdf";
  questions->asked[0].answer(chosen.string());
  ASSERT_TRUE(WaitForState(chosen, tk::DownloadState::Failed));
  EXPECT_NE(StatusOf(chosen).find("Failed: the connection ended after"), std::string::npos) << StatusOf(chosen);
  // The state can turn to Failed before the partial file is removed, so the folder is looked at a
  // little later.
  RunFor(300ms);
  EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(Downloads, CancelInTheProgressWindowStopsItAndLeavesTheReplacedFileAsItWas) {
  const fs::path chosen = folder / "report.pdf";
  // An existing file at the chosen path; its text is compared during the transfer and again after
  // the cancel.
  g_file_set_contents(chosen.c_str(), "the user's old file", -1, nullptr);
  server.Serve("/file", {kAttachment, Bytes(16 << 20), 64 * 1024, 30});
  OpenPageLeadingTo("/file");
  ASSERT_TRUE(WaitForQuestions(1));
  questions->asked[0].answer(chosen.string());  // the file chooser asked before replacing it
  // It says the bytes so far of the size announced, with a bar.
  const std::string of_size = " of " + tk::TakeText(g_format_size(16 << 20));
  ASSERT_TRUE(RunUntil([&] {
    return Download(chosen) && StatusOf(chosen).ends_with(of_size) && Download(chosen)->Fraction() > 0.0;
  })) << StatusOf(chosen);
  // The old text is still there in mid-transfer, so the new bytes are going somewhere else.
  EXPECT_EQ(ReadAll(chosen), "the user's old file");

  ASSERT_TRUE(ClickButton(WindowOf(*Download(chosen)), "_Cancel"));
  ASSERT_TRUE(WaitForState(chosen, tk::DownloadState::Cancelled));
  EXPECT_EQ(StatusOf(chosen), "Cancelled.");
  ASSERT_TRUE(WaitForServerToSeeTheClientLeave("/file"));
  // Waited for rather than checked at once, because the partial file may outlast the change of
  // state.
  ASSERT_TRUE(RunUntil([&] { return FilesIn(folder) == std::set<std::string>{"report.pdf"}; }))
      << "files: " << Names(FilesIn(folder));
  EXPECT_EQ(ReadAll(chosen), "the user's old file");
}

TEST_F(Downloads, ADownloadGoesOnWhenItsWindowGoesAndStillSaysHowItEnded) {
  const std::string body = Bytes(2 << 20);
  // 32 pieces with 20 ms after each last at least 640 ms, enough to destroy the window while bytes
  // are still coming.
  server.Serve("/file", {kAttachment, body, 64 * 1024, 20});
  OpenPageLeadingTo("/file");
  ASSERT_TRUE(WaitForQuestions(1));
  const fs::path chosen = folder / "report.pdf";
  questions->asked[0].answer(chosen.string());
  // A fraction above zero means the transfer is under way, so the window is destroyed in the
  // middle of it.
  ASSERT_TRUE(RunUntil([&] { return Download(chosen) && Download(chosen)->Fraction() > 0.0; }));
  // Gone some other way than by its buttons (with a window it belonged to, say).
  GtkWindow* window = WindowOf(*Download(chosen));
  ASSERT_NE(window, nullptr);
  ExpectGoneAfterTest(window);
  gtk_widget_destroy(GTK_WIDGET(window));
  // The end is read from the model in accepted, which does not need the window.
  ASSERT_TRUE(WaitForState(chosen, tk::DownloadState::Done)) << StatusOf(chosen);
  EXPECT_EQ(ReadAll(chosen), body);
  EXPECT_EQ(StatusOf(chosen).rfind("Done", 0), 0u) << StatusOf(chosen);
}

}  // namespace
