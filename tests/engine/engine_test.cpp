// How the web engine (and GTK) behave where the layer works around them. Each test passes while
// the library still behaves so, and is skipped, saying which workaround can go, once a version no
// longer does: run them after a WebKitGTK or GTK update.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/http_server.h"
#include "support/input.h"
#include "support/lifetimes.h"
#include "support/main_loop.h"
#include "support/page.h"
#include "support/processes.h"
#include "support/stream_server.h"
#include "support/test_form.h"
#include "toolkit/web/webbrowser.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/widgets/gtk_support.h"

namespace {

using namespace testing_support;

std::string EngineVersion() {
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

std::string GtkVersion() {
  return std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) + "." +
         std::to_string(gtk_get_micro_version());
}

// The type names of a widget's children, internal ones included.
std::vector<std::string> ChildTypes(GtkWidget* widget) {
  std::vector<std::string> types;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer out) {
        static_cast<std::vector<std::string>*>(out)->push_back(G_OBJECT_TYPE_NAME(child));
      },
      &types);
  return types;
}

// A bare WebKit view in a window of its own: the engine with none of the layer's handling.
class BareView : public testing::Test {
 protected:
  void SetUp() override {
    window = tk::RefPtr<GtkWidget>(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context.get()));  // which takes its own reference
    for (gpointer made : {gpointer(window.get()), gpointer(view), gpointer(context.get())}) ExpectGoneAfterTest(made);
    gtk_container_add(GTK_CONTAINER(window.get()), GTK_WIDGET(view));
    gtk_window_set_default_size(GTK_WINDOW(window.get()), 400, 300);
    gtk_widget_show_all(window.get());
    loads = std::make_unique<LoadWatcher>(view);
  }
  void TearDown() override {
    loads.reset();
    gtk_widget_destroy(window.get());
  }

  const tk::RefPtr<WebKitWebContext> context = tk::RefPtr<WebKitWebContext>::Adopt(webkit_web_context_new_ephemeral());
  tk::RefPtr<GtkWidget> window;
  WebKitWebView* view = nullptr;  // owned by the window
  std::unique_ptr<LoadWatcher> loads;
};

// The workaround: TWebBrowser::Reload loads markup given to LoadFromStrings again itself.
TEST_F(BareView, WebKitReloadsMarkupAsAnEmptyPage) {
  webkit_web_view_load_html(view, "<p>markup</p>", nullptr);
  ASSERT_TRUE(loads->WaitForFinished(1));
  ASSERT_EQ(ShownText(view), "markup");
  webkit_web_view_reload(view);
  ASSERT_TRUE(loads->WaitForFinished(2));
  if (ShownText(view) == "markup")
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " reloads markup as it was: TWebBrowser::Reload can "
                 << "leave markup to webkit_web_view_reload";
  EXPECT_EQ(ShownText(view), "");
}

// The workaround: ProcessWatch destroys the view's child of type WebKitScriptDialogImpl once the
// process that opened it has ended (webwatch.cpp, DropDialogsOfEndedProcess).
TEST_F(BareView, WebKitLeavesTheScriptDialogOfAnEndedProcessOverTheNextPage) {
  const std::vector<std::string> own = ChildTypes(GTK_WIDGET(view));  // the view's own parts
  const auto added = [&] {
    std::vector<std::string> types = ChildTypes(GTK_WIDGET(view));
    for (const std::string& type : own)
      if (const auto found = std::find(types.begin(), types.end(), type); found != types.end()) types.erase(found);
    return types;
  };
  webkit_web_view_load_html(view, "<script>setTimeout(() => alert('hello'), 0)</script>", nullptr);
  ASSERT_TRUE(RunUntil([&] { return !added().empty(); }));  // WebKit's own dialog, over the page
  bool ended = false;
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, int, gpointer ended) { *static_cast<bool*>(ended) = true; }), &ended);
  webkit_web_view_terminate_web_process(view);
  ASSERT_TRUE(RunUntil([&] { return ended; }));
  g_signal_handlers_disconnect_by_data(view, &ended);
  webkit_web_view_load_html(view, "<p>next page</p>", nullptr);
  ASSERT_TRUE(WaitForText(view, "next page"));
  const std::vector<std::string> left = added();
  if (left.empty())
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " takes the dialog of an ended process away itself: "
                 << "ProcessWatch need not drop it";
  EXPECT_EQ(left, std::vector<std::string>{"WebKitScriptDialogImpl"})
      << "the dialog left behind is no longer found by its type name";
}

// The workaround: TWebBrowser::EvaluateJavaScript runs nothing in a view that has shown no page.
// A script asked of such a view waits for the view's first web process, and when the view goes
// first, WebKitGTK 2.50 keeps what the script waited on alive for good: here, the context.
TEST(ScriptInAFreshView, WebKitKeepsTheViewsContextWhenTheViewGoesBeforeItsFirstScriptRan) {
  gpointer context = nullptr;
  {
    const auto owned = tk::RefPtr<WebKitWebContext>::Adopt(webkit_web_context_new_ephemeral());
    context = owned.get();
    g_object_add_weak_pointer(G_OBJECT(context), &context);
    const tk::RefPtr<GtkWidget> window(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWidget* view = webkit_web_view_new_with_context(owned.get());
    gtk_container_add(GTK_CONTAINER(window.get()), view);
    gtk_widget_show_all(window.get());
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), "1", -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    RunFor(100ms);
    gtk_widget_destroy(window.get());
  }
  if (RunUntil([&] { return context == nullptr; }, 5s))
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " lets the context go: TWebBrowser::EvaluateJavaScript "
                 << "may leave a fresh view's script to the engine";
  SUCCEED() << "the context outlived its only view";
}

// The workaround: TWebBrowser::CertificateFailed shows its page once the failed load has ended.
// A race: tried a number of times, after a page from the web as a user would meet it.
TEST_F(BareView, WebKitCancelsALoadStartedOnACertificateFailure) {
  const std::string base = std::string(TEST_CERTIFICATES) + "/loopback";
  HttpServer secure(base + ".pem", base + ".key");
  HttpServer plain;
  plain.Page("/", "<p>plain</p>");
  auto started_at_once = +[](WebKitWebView* view, char* uri, GTlsCertificate*, GTlsCertificateFlags, gpointer) {
    webkit_web_view_load_alternate_html(view, "<p>certificate page</p>", uri, nullptr);
    return gboolean(TRUE);
  };
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(started_at_once), nullptr);
  constexpr int kTries = 20;
  int cancelled = 0;
  for (int i = 0; i < kTries; ++i) {
    webkit_web_view_load_uri(view, plain.Url("/").c_str());
    ASSERT_TRUE(WaitForText(view, "plain"));
    webkit_web_view_load_uri(view, secure.Url('/' + std::to_string(i)).c_str());
    const bool shown = RunUntil([&] { return ShownText(view) == "certificate page"; }, 3s);
    if (!shown) ++cancelled;
  }
  std::printf("The load started on the failure was cancelled %d times of %d.\n", cancelled, kTries);
  if (cancelled == 0)
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " kept the load started on a certificate failure in " << kTries
                 << " tries: TWebBrowser::CertificateFailed may show its page at once";
}

// The workaround: TWebBrowser::LoadFailed checks the certificate itself (certificates.h) where
// the engine reports a load of an https page as cancelled. A race: tried a number of times,
// each after a page of another site.
TEST_F(BareView, WebKitReportsACertificateFailureAsCancelled) {
  HttpServer plain;
  plain.Page("/", "<p>plain</p>");
  int certificate_failures = 0, cancelled = 0;
  auto on_certificate = +[](WebKitWebView*, char*, GTlsCertificate*, GTlsCertificateFlags, gpointer count) {
    ++*static_cast<int*>(count);
    return gboolean(TRUE);
  };
  auto on_failure = +[](WebKitWebView*, WebKitLoadEvent, char*, GError* error, gpointer count) {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) ++*static_cast<int*>(count);
    return gboolean(FALSE);
  };
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_certificate), &certificate_failures);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_failure), &cancelled);
  constexpr int kTries = 30;
  for (int i = 0; i < kTries; ++i) {
    const std::string base = std::string(TEST_CERTIFICATES) + "/loopback";
    HttpServer secure(base + ".pem", base + ".key");
    webkit_web_view_load_uri(view, plain.Url("/").c_str());
    ASSERT_TRUE(loads->WaitForFinished(loads->Finished() + 1));
    webkit_web_view_load_uri(view, secure.Url("/").c_str());
    ASSERT_TRUE(RunUntil([&] { return certificate_failures + cancelled > i; }));
    RunFor(100ms);
  }
  std::printf("Certificate failures reported as cancelled: %d of %d.\n", cancelled, kTries);
  if (cancelled == 0)
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " reported every certificate failure as one in " << kTries
                 << " tries: TWebBrowser::LoadFailed may leave cancelled loads to the engine";
}

// The workaround: every view draws without hardware acceleration (webbrowser.cpp, NewView).
// A view with the engine's default (GL) drawing, laid out as a form lays out its web browser:
// reaching 3 rows past the bottom of its window. WebKitGTK 2.50 leaves as many rows at the top
// of the page undrawn (seen in a form's client area; in a GtkFixed it draws them).
class EngineDefaultView : public tk::Control {
 public:
  EngineDefaultView(tk::Component* owner, WebKitWebContext* context)
      : Control(owner, webkit_web_view_new_with_context(context)) {}
  std::string_view ClassName() const override { return "EngineDefaultView"; }
  WebKitWebView* View() const { return WEBKIT_WEB_VIEW(Widget()); }
};

TEST(ComposedView, WebKitLeavesTheTopRowsOfAViewReachingPastItsWindowUndrawn) {
  const auto context = tk::RefPtr<WebKitWebContext>::Adopt(webkit_web_context_new_ephemeral());
  ExpectGoneAfterTest(context.get());
  TestForm form;
  form.SetClientWidth(484);
  form.SetClientHeight(366);
  auto* view = form.Add<EngineDefaultView>({0, 24, 489, 345}, context.get());
  view->SetSizePlatformDefault(false);
  ASSERT_TRUE(form.ShowAndWait());
  LoadWatcher loads(view->View());
  webkit_web_view_load_html(
      view->View(), "<body style='margin:0;background:#fff'><div style='height:10px;background:#f00'></div>", nullptr);
  ASSERT_TRUE(loads.WaitForFinished());
  GtkWidget* toplevel = GTK_WIDGET(form.Window());
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(view->Widget(), toplevel, 100, 0, &x, &y);
  auto red_at = [&](int row) {
    const tk::RefPtr<GdkPixbuf> shot =
        tk::RefPtr<GdkPixbuf>::Adopt(gdk_pixbuf_get_from_window(gtk_widget_get_window(toplevel), x, y + row, 1, 1));
    const guchar* p = gdk_pixbuf_get_pixels(shot.get());
    return p[0] == 0xFF && p[1] == 0 && p[2] == 0;
  };
  ASSERT_TRUE(RunUntil([&] { return red_at(9); })) << "the page was never drawn";
  RunFor(500ms);
  if (red_at(0))
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " draws a composited view reaching past its window "
                 << "from its first row: views may use hardware acceleration again";
  EXPECT_FALSE(red_at(2));
}

// A download of the bare view's context, saved where the test says without asking; records how
// it ended.
struct BareDownload {
  std::string destination;
  bool allow_overwrite = false;
  WebKitDownload* started = nullptr;  // WebKit's own while it runs
  bool finished = false;
  bool failed = false;
  guint64 received = 0;

  static void Started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    ExpectGoneAfterTest(download);
    static_cast<BareDownload*>(self)->started = download;
    g_signal_connect(download, "decide-destination", G_CALLBACK(Decide), self);
    g_signal_connect(download, "failed", G_CALLBACK(Failed), self);
    g_signal_connect(download, "finished", G_CALLBACK(Finished), self);
  }
  static gboolean Decide(WebKitDownload* download, char*, gpointer self) {
    auto* me = static_cast<BareDownload*>(self);
    webkit_download_set_allow_overwrite(download, me->allow_overwrite);
    webkit_download_set_destination(download, me->destination.c_str());
    return TRUE;
  }
  static void Failed(WebKitDownload*, GError*, gpointer self) { static_cast<BareDownload*>(self)->failed = true; }
  static void Finished(WebKitDownload* download, gpointer self) {
    auto* me = static_cast<BareDownload*>(self);
    me->finished = true;
    me->received = webkit_download_get_received_data_length(download);
  }
};

class BareDownloads : public BareView {
 protected:
  void SetUp() override {
    BareView::SetUp();
    folder = tk::TakeText(g_dir_make_tmp("engine-downloads-XXXXXX", nullptr));
    download.destination = folder + "/file.bin";
    context = webkit_web_view_get_context(view);
    g_signal_connect(context, "download-started", G_CALLBACK(BareDownload::Started), &download);
  }
  void TearDown() override {
    g_signal_handlers_disconnect_by_data(context, &download);
    g_remove(download.destination.c_str());
    g_rmdir(folder.c_str());
    BareView::TearDown();
  }
  void Start(StreamServer::Response response) {
    server.Serve("/file", std::move(response));
    webkit_web_view_load_uri(view, server.Url("/file").c_str());
  }
  void Download(StreamServer::Response response) {
    Start(std::move(response));
    ASSERT_TRUE(RunUntil([&] { return download.finished; }));
  }
  std::string Destination() const {
    gchar* text = nullptr;
    g_file_get_contents(download.destination.c_str(), &text, nullptr, nullptr);
    return tk::TakeText(text);
  }

  StreamServer server;
  std::string folder;
  BareDownload download;
  WebKitWebContext* context = nullptr;
};

const std::string kAttachment = "Content-Type: application/octet-stream\r\nContent-Disposition: attachment\r\n";

// The workaround: Download::Finished holds what arrived against the length announced.
TEST_F(BareDownloads, WebKitTakesAConnectionCutShortForTheEndOfTheFile) {
  StreamServer::Response cut{kAttachment, std::string(200 * 1024, 'x')};
  cut.cut_after = 50 * 1024;
  Download(cut);
  if (download.failed)
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " fails a download cut short: Download::Finished "
                 << "can leave the length to the engine";
  EXPECT_EQ(download.received, 50u * 1024);
  EXPECT_TRUE(g_file_test(download.destination.c_str(), G_FILE_TEST_EXISTS));
}

// The workaround: a download is written under a partial name that nothing has, and only renamed
// to the name chosen once complete.
TEST_F(BareDownloads, WebKitRemovesAFileItWasToldNotToReplace) {
  ASSERT_TRUE(g_file_set_contents(download.destination.c_str(), "the user's file", -1, nullptr));
  Download({kAttachment, "new content"});
  ASSERT_TRUE(download.failed);  // the file exists, and may not be replaced
  if (g_file_test(download.destination.c_str(), G_FILE_TEST_EXISTS))
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " leaves a file it may not replace alone";
  SUCCEED() << "the user's file is gone";
}

// Whether pid is a process that has not ended (an ended orphan may stay a zombie for a while).
bool Running(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(file, stat);
  const auto name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] != 'Z' &&
         stat[name_end + 2] != 'X';
}

// The memory a process holds of its own (what its pages allocated), in MiB; 0 once it has gone.
std::uint64_t OwnMemoryMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("RssAnon:", 0) == 0) return std::stoull(line.substr(8)) >> 10;
  return 0;
}

// The workaround: TWebBrowser::Command runs a command leaving a heavy page on a fresh process
// (kHeavyPageBytes). Without a page cache too, a page's memory stays with its process after it
// is left for another page of the same site, which the same process shows.
TEST_F(BareView, WebKitKeepsTheMemoryOfAPageLeftBehind) {
  webkit_web_context_set_cache_model(webkit_web_view_get_context(view), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  constexpr std::uint64_t kHeavyMiB = 256;
  HttpServer server;
  server.Page("/heavy",
              "<p>heavy</p><script>window.kept = [];"
              "for (let i = 0; i < 8; i++) kept.push(new Uint8Array(32 << 20).fill(1))</script>");
  server.Page("/next", "<p>next</p>");
  webkit_web_view_load_uri(view, server.Url("/heavy").c_str());
  ASSERT_TRUE(WaitForText(view, "heavy"));
  pid_t heavy = 0;
  ASSERT_TRUE(RunUntil([&] {
    for (pid_t pid : DescendantsNamed("WebKitWebProcess"))
      if (OwnMemoryMiB(pid) >= kHeavyMiB) heavy = pid;
    return heavy != 0;
  })) << "no web process grew";
  webkit_web_view_load_uri(view, server.Url("/next").c_str());
  ASSERT_TRUE(WaitForText(view, "next"));
  const bool given_back = RunUntil([&] { return OwnMemoryMiB(heavy) < kHeavyMiB / 2; }, 10s);
  std::printf("The heavy page's process holds %llu MiB of its own 10 s after it was left.\n",
              static_cast<unsigned long long>(OwnMemoryMiB(heavy)));
  if (given_back)
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " gives a page's memory back once it is left: "
                 << "TWebBrowser::Command may leave heavy pages to the engine";
}

// The workaround: ~TWebBrowser ends the view's process. A bare program whose page's script
// never yields leaves that page's process running when it ends, until WebKit's own watchdog
// ends it (10 s after its program has gone, in WebKit's ChildProcess).
TEST(BareProgram, WebKitLeavesAStuckPagesProcessRunningAfterItsProgramHasGone) {
  char* made = g_dir_make_tmp("bare-program-XXXXXX", nullptr);
  const std::string folder = made, pids_file = folder + "/pids";
  g_free(made);
  char** environment = g_get_environ();
  const char* sanitizer = g_environ_getenv(environment, "ASAN_OPTIONS");
  // Under the sanitizers: no leak check of a program that ends with its engine up.
  environment = g_environ_setenv(environment, "ASAN_OPTIONS",
                                 (std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0").c_str(), TRUE);
  const char* argv[] = {BARE_STUCK_PAGE, pids_file.c_str(), nullptr};
  int status = -1;
  // WebKit's watchdog ends the page's process with an error: no core of it is kept.
  const GSpawnChildSetupFunc no_core = [](gpointer) {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  };
  const bool ran = g_spawn_sync(nullptr, const_cast<char**>(argv), environment, G_SPAWN_DEFAULT, no_core, nullptr,
                                nullptr, nullptr, &status, nullptr);
  g_strfreev(environment);
  std::vector<pid_t> pids;
  std::ifstream lines(pids_file);
  for (pid_t pid; lines >> pid;) pids.push_back(pid);
  g_remove(pids_file.c_str());
  g_rmdir(folder.c_str());
  ASSERT_TRUE(ran && g_spawn_check_wait_status(status, nullptr)) << "the bare program failed";
  const auto ended = std::chrono::steady_clock::now();
  ASSERT_FALSE(pids.empty()) << "the bare program had no web process";
  auto any_running = [&] { return std::any_of(pids.begin(), pids.end(), Running); };
  const bool watchdog = RunUntil([&] { return !any_running(); }, 20s);
  const auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ended);
  for (pid_t pid : pids)
    if (Running(pid)) kill(pid, SIGKILL);
  std::printf("The page's process ran %.1f s after its program had gone%s.\n", lasted.count() / 1000.0,
              watchdog ? "" : ", and was then killed by the test");
  if (lasted < 1s)
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " ends a stuck page's process with its program: "
                 << "~TWebBrowser need not end it";
}

// The workaround: the download is written under a name that nothing has, and renamed to the
// one chosen once complete, also where the user agreed to replace a file. The engine leaves a
// file it may replace as it is while the download runs, but removes it if the download ends
// short of complete, so a cancelled download would take the user's file with it.
TEST_F(BareDownloads, WebKitRemovesAFileItMayReplaceWhenTheDownloadIsCancelled) {
  ASSERT_TRUE(g_file_set_contents(download.destination.c_str(), "the user's file", -1, nullptr));
  download.allow_overwrite = true;
  Start({kAttachment, std::string(4 << 20, 'x'), 64 * 1024, 50});
  // Data on its way: the engine writes it under a working name of its own first.
  const std::string working = download.destination + ".wkdownload";
  ASSERT_TRUE(RunUntil([&] { return g_file_test(working.c_str(), G_FILE_TEST_EXISTS); }));
  webkit_download_cancel(download.started);
  ASSERT_TRUE(RunUntil([&] { return download.failed; }));
  ASSERT_TRUE(RunUntil([&] { return !g_file_test(working.c_str(), G_FILE_TEST_EXISTS); }));
  if (g_file_test(download.destination.c_str(), G_FILE_TEST_EXISTS))
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " leaves a file it may replace alone when the download is "
                 << "cancelled";
  SUCCEED() << "the user's file is gone";
}

// The workaround: the save question takes out the entry GTK's chooser makes in the desktop's list
// of recent files for the file chosen, before GTK writes the list (recentfiles.cpp).
TEST(SaveDialog, GtkNotesTheFileChosenInTheDesktopsRecentFiles) {
  const std::string folder = tk::TakeText(g_dir_make_tmp("chooser-XXXXXX", nullptr));
  const std::string chosen = folder + "/chosen.txt";
  const std::string uri = tk::TakeText(g_filename_to_uri(chosen.c_str(), nullptr, nullptr));
  GtkWidget* dialog = gtk_file_chooser_dialog_new("Save File", nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  ExpectGoneAfterTest(dialog);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  gtk_file_chooser_set_current_name(chooser, "chosen.txt");
  int answer = GTK_RESPONSE_NONE;
  g_signal_connect(
      dialog, "response",
      G_CALLBACK(+[](GtkDialog*, int response, gpointer answer) { *static_cast<int*>(answer) = response; }), &answer);
  gtk_widget_show(dialog);
  ASSERT_TRUE(RunUntil([&] { return tk::TakeText(gtk_file_chooser_get_filename(chooser)) == chosen; }));
  // As its Save button does: the chooser checks the file first, then answers.
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(RunUntil([&] { return answer == GTK_RESPONSE_ACCEPT; }));
  gtk_widget_destroy(dialog);
  GtkRecentManager* recent = gtk_recent_manager_get_default();
  const bool noted = RunUntil([&] { return gtk_recent_manager_has_item(recent, uri.c_str()); }, 3s);
  gtk_recent_manager_remove_item(recent, uri.c_str(), nullptr);
  g_rmdir(folder.c_str());
  if (!noted)
    GTEST_SKIP() << "GTK " << GtkVersion() << " notes nothing in the recent files for a file chosen to save: "
                 << "the save question need not take the entry out";
  SUCCEED() << "the file chosen is in the recent files";
}

}  // namespace

// Asked to close, a view's page gets its beforeunload; WebKit's own question (script-dialog) comes
// only after the user acted in the page, and once it does the page waits on it.
struct CloseWatch {
  explicit CloseWatch(WebKitWebView* view) : view(view) {
    g_signal_connect(view, "close",
                     G_CALLBACK(+[](WebKitWebView*, gpointer self) { static_cast<CloseWatch*>(self)->closed = true; }),
                     this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
                       auto* watch = static_cast<CloseWatch*>(self);
                       watch->asked =
                           webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
                       watch->asked_before_close = watch->asked && !watch->closed;
                       webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);  // the user stays
                       return gboolean(TRUE);
                     }),
                     this);
  }
  ~CloseWatch() { g_signal_handlers_disconnect_by_data(view, this); }
  WebKitWebView* view;
  bool closed = false;
  bool asked = false;
  bool asked_before_close = false;
};

// The workaround: the layer decides itself whether its window closes (pageclosing.cpp): it
// never takes the view's "close" for the page's answer. WebKitGTK 2.50 gives a page asked to
// close 50 ms to answer and then closes it whatever the page would have said, so a page that
// takes longer to get to its question (a busy machine is enough) goes without asking.
TEST_F(BareView, WebKitClosesAPageThatTakesLongerThan50MsToAnswer) {
  HttpServer server;
  const std::string page =
      "<body style='height:100%'><input autofocus><script>"
      "addEventListener('beforeunload', e => { const end = Date.now() + (location.hash ? 300 : 0);"
      "  while (Date.now() < end) {} e.preventDefault(); e.returnValue = 'unsaved'; return 'unsaved'; });"
      "addEventListener('mousedown', () => document.title = 'clicked');</script>";
  server.Page("/page", page);
  for (const bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "a page that takes 300 ms to ask" : "a page that asks at once");
    webkit_web_view_load_uri(view, server.Url(slow ? "/page#slow" : "/page").c_str());
    ASSERT_TRUE(RunUntil([&] { return Evaluate(view, "document.readyState") == "complete"; }));
    // WebKit asks only about a page the user has acted in.
    ClickAt(GTK_WIDGET(view), 40, 40);
    ASSERT_TRUE(RunUntil([&] { return Evaluate(view, "document.title") == "clicked"; }));
    CloseWatch watch(view);
    webkit_web_view_try_close(view);
    ASSERT_TRUE(RunUntil([&] { return watch.asked || watch.closed; }, 5s));
    RunFor(500ms);
    if (!slow) {
      ASSERT_TRUE(watch.asked) << "the page was not asked about: the click did not count as the user's";
      continue;
    }
    if (watch.asked_before_close && !watch.closed)
      GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " waits for the page's answer: the layer may take the view's "
                   << "\"close\" for it";
    EXPECT_TRUE(watch.closed && !watch.asked_before_close);
  }
}

// The workaround: every event passes the layer first (closerequests.cpp), which closes the menus
// open over a window before the window's delete event goes on to GTK.
TEST(Grab, GtkDropsADeleteEventWhileAMenuIsOpen) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  ExpectGoneAfterTest(window);
  gtk_window_set_default_size(GTK_WINDOW(window), 300, 200);
  gtk_widget_show(window);
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_mapped(window); }));
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label("Item"));
  gtk_widget_show_all(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), window, nullptr);
  gtk_menu_popup_at_widget(GTK_MENU(menu), window, GDK_GRAVITY_CENTER, GDK_GRAVITY_NORTH_WEST, nullptr);
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_mapped(menu); }));
  ASSERT_EQ(gtk_window_group_get_current_grab(gtk_window_get_group(GTK_WINDOW(window))), menu);
  int deletes = 0;
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer deletes) {
                     ++*static_cast<int*>(deletes);
                     return gboolean(TRUE);
                   }),
                   &deletes);
  const tk::GPtr<GdkEvent> event(gdk_event_new(GDK_DELETE));
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  gtk_main_do_event(event.get());  // GTK's own dispatch, as GDK hands it an event
  const int seen = deletes;
  gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
  gtk_widget_destroy(window);
  if (seen)
    GTEST_SKIP() << "GTK " << GtkVersion() << " hands a window its delete event while a menu is open: "
                 << "closerequests.cpp need not close the menus first";
  SUCCEED() << "the delete event was dropped";
}
