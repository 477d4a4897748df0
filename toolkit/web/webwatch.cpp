#include "toolkit/web/webwatch.h"

#include <memory>
#include <utility>

namespace tk {
namespace {

// How long a process may take to start a commanded load, or to answer a probe. A healthy view
// does either in 5-80 ms here, on a loaded 2-core machine; a fresh process then takes 0.6-1.7 s
// to start, which leaves the command well inside 3 s.
constexpr guint kAnswerMs = 500;

// The probe runs in a script world of its own: the page can neither see nor change it.
constexpr const char* kProbeWorld = "tk-process-watch";

// WebKitGTK 2.50 leaves its own script dialog (an alert, say) of a process that has ended over
// the view, over every page after it, dead (the engine test
// BareView.WebKitLeavesTheScriptDialogOfAnEndedProcessOverTheNextPage shows it, and that its type
// is still WebKitScriptDialogImpl). The type name is all the API lets one find it by; destroyed,
// it leaves cleanly.
void DropDialogsOfEndedProcess(WebKitWebView* view) {
  gtk_container_forall(
      GTK_CONTAINER(view),
      [](GtkWidget* child, gpointer) {
        if (g_str_equal(G_OBJECT_TYPE_NAME(child), "WebKitScriptDialogImpl")) gtk_widget_destroy(child);
      },
      nullptr);
}

}  // namespace

// A probe on its way: WebKit answers even after the watch has gone, which then finds no watch.
struct ProcessWatch::Question {
  ProcessWatch* watch;
  RefPtr<GCancellable> cancellable = RefPtr<GCancellable>::Adopt(g_cancellable_new());

  static void Answer(GObject* view, GAsyncResult* result, gpointer data) noexcept {
    const std::unique_ptr<Question> question(static_cast<Question*>(data));
    GErrorPtr error;  // the answer says nothing: that it came is all
    RefPtr<JSCValue>::Adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
    if (question->watch) Guarded([&] { question->watch->Answered(); });
  }
};

ProcessWatch::ProcessWatch(WebKitWebView* object, std::function<WebKitWebView*()> view)
    : object_(object), view_(std::move(view)) {
  Connect<&ProcessWatch::LoadChanged>(object_, "load-changed", this);
  Connect<&ProcessWatch::ProcessTerminated>(object_, "web-process-terminated", this);
  Connect<&ProcessWatch::ResponsivenessChanged>(object_, "notify::is-web-process-responsive", this);
}

ProcessWatch::~ProcessWatch() {
  Forget();
  g_signal_handlers_disconnect_by_data(object_, this);
}

void ProcessWatch::Command(std::function<void()> start) {
  Forget();
  const bool watched = process_up_;
  mode_ = Commanding{start};
  start();
  // Taken effect already: its load started inside start().
  if (!std::holds_alternative<Commanding>(mode_)) return;
  // Where no process is up, it is starting one, which nothing judges while it starts.
  if (!watched) {
    mode_ = Idle{};
    return;
  }
  deadline_.Start(kAnswerMs, [this] {
    Unanswered();
    return false;
  });
}

void ProcessWatch::Probe(std::function<void()> stuck) {
  WebKitWebView* view = view_();
  if (!view || !process_up_) return;
  Forget();
  auto* question = new Question{this};  // owned by the call: Answer deletes it
  mode_ = Probing{std::move(stuck), question};
  webkit_web_view_evaluate_javascript(view, "0", -1, kProbeWorld, nullptr, question->cancellable.get(),
                                      Question::Answer, question);
  deadline_.Start(kAnswerMs, [this] {
    const std::function<void()> stuck = std::get<Probing>(mode_).stuck;
    EndProcess();
    stuck();
    return false;
  });
}

void ProcessWatch::EndProcess() {
  Forget();
  process_up_ = false;
  if (WebKitWebView* view = view_()) webkit_web_view_terminate_web_process(view);
}

void ProcessWatch::LoadChanged(WebKitLoadEvent event) {
  // Only a start: the commit of the load before the command can reach the view after the
  // command was given (a reload just asked for, say), while the command's own load waits in a
  // page's beforeunload handler that never returns.
  if (event != WEBKIT_LOAD_STARTED) return;
  process_up_ = true;
  if (std::holds_alternative<Commanding>(mode_)) {
    mode_ = Idle{};
    deadline_.Stop();
  }
}

void ProcessWatch::ProcessTerminated(WebKitWebProcessTerminationReason) {
  process_up_ = false;
  after_end_.Post([this] {
    if (WebKitWebView* view = view_()) DropDialogsOfEndedProcess(view);
  });
  // A process that ended by itself has taken the page with it; the view shows what replaces it.
  if (!CommandPending()) Forget();
}

void ProcessWatch::ResponsivenessChanged(GParamSpec*) {
  // WebKit's own verdict, some seconds after a message went unanswered: no reason to wait longer.
  WebKitWebView* view = view_();
  if (view && CommandPending() && !webkit_web_view_get_is_web_process_responsive(view)) Unanswered();
}

void ProcessWatch::Unanswered() {
  auto* commanding = std::get_if<Commanding>(&mode_);
  if (!commanding) return;
  const std::function<void()> command = std::move(commanding->command);
  EndProcess();
  command();  // on a fresh process, which nothing judges while it starts
}

void ProcessWatch::Answered() {
  mode_ = Idle{};
  deadline_.Stop();
}

void ProcessWatch::Forget() {
  deadline_.Stop();
  if (auto* probing = std::get_if<Probing>(&mode_)) {
    probing->question->watch = nullptr;
    g_cancellable_cancel(probing->question->cancellable.get());
  }
  mode_ = Idle{};
}

}  // namespace tk
