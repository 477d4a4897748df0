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
  int probe;
  RefPtr<GCancellable> cancellable = RefPtr<GCancellable>::Adopt(g_cancellable_new());

  static void Answer(GObject* view, GAsyncResult* result, gpointer data) noexcept {
    const std::unique_ptr<Question> question(static_cast<Question*>(data));
    GErrorPtr error;  // the answer says nothing: that it came is all
    RefPtr<JSCValue>::Adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
    ProcessWatch* watch = question->watch;
    if (!watch) return;
    watch->question_ = nullptr;
    Guarded([&] { watch->Feed(processwatch::ProbeAnswered{question->probe}); });
  }

  // Its answer, when it comes, goes nowhere.
  void Cancel() {
    watch = nullptr;
    g_cancellable_cancel(cancellable.get());
  }
};

// The calls that carry out each action of the watch's machine.
struct ProcessWatch::Calls {
  ProcessWatch& watch;

  void operator()(const processwatch::RunCommand&) const {
    const std::function<void()> command = watch.command_;  // it may give a new command
    if (command) command();
  }
  void operator()(const processwatch::StartDeadline&) const {
    watch.deadline_.Start(kAnswerMs, [self = &watch] {
      self->Feed(processwatch::DeadlinePassed{});
      return false;
    });
  }
  void operator()(const processwatch::StopDeadline&) const { watch.deadline_.Stop(); }
  void operator()(const processwatch::EndProcess&) const {
    if (WebKitWebView* view = watch.view_()) webkit_web_view_terminate_web_process(view);
  }
  void operator()(const processwatch::SendProbe& action) const {
    WebKitWebView* view = watch.view_();
    if (!view) return;
    auto* question = new Question{&watch, action.probe};  // owned by the call: Answer deletes it
    watch.question_ = question;
    webkit_web_view_evaluate_javascript(view, "0", -1, kProbeWorld, nullptr, question->cancellable.get(),
                                        Question::Answer, question);
  }
  void operator()(const processwatch::CancelProbe& action) const {
    if (!watch.question_ || watch.question_->probe != action.probe) return;
    std::exchange(watch.question_, nullptr)->Cancel();
  }
  void operator()(const processwatch::CallStuck&) const {
    const std::function<void()> stuck = watch.stuck_;
    if (stuck) stuck();
  }
  void operator()(const processwatch::DropDialogs&) const {
    watch.after_end_.Post([self = &watch] {
      if (WebKitWebView* view = self->view_()) DropDialogsOfEndedProcess(view);
    });
  }
};

ProcessWatch::ProcessWatch(WebKitWebView* object, std::function<WebKitWebView*()> view)
    : object_(object), view_(std::move(view)) {
  Connect<&ProcessWatch::LoadChanged>(object_, "load-changed", this);
  Connect<&ProcessWatch::ProcessTerminated>(object_, "web-process-terminated", this);
  Connect<&ProcessWatch::ResponsivenessChanged>(object_, "notify::is-web-process-responsive", this);
}

ProcessWatch::~ProcessWatch() {
  if (question_) question_->Cancel();
  g_signal_handlers_disconnect_by_data(object_, this);
}

void ProcessWatch::Command(std::function<void()> start) {
  command_ = std::move(start);
  Feed(processwatch::CommandGiven{});
  Feed(processwatch::CommandReturned{});
}

void ProcessWatch::Probe(std::function<void()> stuck) {
  if (!view_()) return;
  stuck_ = std::move(stuck);
  Feed(processwatch::ProbeAsked{});
}

void ProcessWatch::EndProcess() { Feed(processwatch::EndAsked{}); }

void ProcessWatch::CommandWaits() { Feed(processwatch::UserAsked{}); }

void ProcessWatch::CommandResumed(bool goes_on) { Feed(processwatch::UserAnswered{goes_on}); }

void ProcessWatch::Feed(processwatch::Event event) {
  for (const processwatch::Action& action : machine_.Feed(std::move(event))) std::visit(Calls{*this}, action);
}

void ProcessWatch::LoadChanged(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_STARTED) Feed(processwatch::LoadStarted{});
}

void ProcessWatch::ProcessTerminated(WebKitWebProcessTerminationReason) { Feed(processwatch::ProcessTerminated{}); }

void ProcessWatch::ResponsivenessChanged(GParamSpec*) {
  // WebKit's own verdict, some seconds after a message went unanswered.
  WebKitWebView* view = view_();
  if (view && !webkit_web_view_get_is_web_process_responsive(view)) Feed(processwatch::Unresponsive{});
}

}  // namespace tk
