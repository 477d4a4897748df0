#include "toolkit/web/pageclosing.h"

#include <algorithm>
#include <utility>

#include "toolkit/core/download.h"
#include "toolkit/web/downloads.h"
#include "toolkit/widgets/dialogowner.h"
#include "toolkit/widgets/dialogs.h"

namespace tk {
namespace {

// How long a page has to answer, or to ask, before its process counts as stuck: the time the
// process watch gives a command (a healthy page answers in well under a tenth of it here, on a
// loaded machine), so that a stuck page's window still goes within a second.
constexpr guint kAnswerMs = 500;

// The probe runs in a script world of its own: the page can neither see nor change it.
constexpr const char* kProbeWorld = "tk-closing";

constexpr char16_t kLeaveQuestion[] = u"Are you sure you want to leave this page?";
constexpr char16_t kDownloadsQuestion[] = u"A download is in progress. Cancel it and quit?";

}  // namespace

// A question to the page's process, asked after its beforeunload: the process answers it only
// once it has dealt with that, and WebKit answers even after the closing has gone, which then
// finds no closing.
struct PageClosing::Probe {
  PageClosing* closing;
  RefPtr<GCancellable> cancellable = RefPtr<GCancellable>::Adopt(g_cancellable_new());

  static void Answered(GObject* view, GAsyncResult* result, gpointer data) noexcept {
    const std::unique_ptr<Probe> probe(static_cast<Probe*>(data));
    GErrorPtr error;  // the answer says nothing: that it came is all
    RefPtr<JSCValue>::Adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
    if (PageClosing* closing = probe->closing) {
      closing->probe_ = nullptr;
      Guarded([&] { closing->Feed(closing::PageAnswered{}); });
    }
  }
};

// The calls that carry out each action of the closing machine.
struct PageClosing::ActionCalls {
  PageClosing& closing;

  void operator()(const closing::AskPage&) const {
    webkit_web_view_try_close(closing.view_);  // its "close", if any, is not the answer
    closing.SendProbe();
    closing.deadline_.Start(kAnswerMs, [self = &closing] {
      self->Feed(closing::DeadlinePassed{});
      return false;
    });
  }
  void operator()(const closing::StopDeadline&) const { closing.deadline_.Stop(); }
  void operator()(const closing::EndProcess&) const { closing.watch_.EndProcess(); }
  void operator()(const closing::AskToLeave&) const {
    closing.questions_.Post([self = &closing] {
      const bool leave = self->AskUser(kLeaveQuestion, {mbYes, mbNo}) == mbYes;
      self->Feed(closing::LeaveAnswered{leave});
    });
  }
  void operator()(const closing::AskAboutDownloads&) const {
    closing.questions_.Post([self = &closing] {
      const bool cancel = self->AskUser(kDownloadsQuestion, {mbYes, mbCancel}) == mbYes;
      self->Feed(closing::DownloadsAnswered{cancel});
    });
  }
  void operator()(const closing::CancelDownloads&) const { closing.CancelDownloads(); }
  void operator()(const closing::Close&) const { closing.Answer(true); }
  void operator()(const closing::StayOpen&) const { closing.Answer(false); }
};

PageClosing::PageClosing(WebKitWebView* view, ProcessWatch& watch)
    : view_(view), watch_(watch), machine_([this] { return DownloadsRunning(); }) {
  Connect<&PageClosing::ScriptDialog>(view_, "script-dialog", this);
  Connect<&PageClosing::ProcessTerminated>(view_, "web-process-terminated", this);
  accepted_ = WatchDownloads(webkit_web_view_get_context(view_), [this](const std::shared_ptr<Download>& download) {
    std::erase_if(downloads_, [](const std::weak_ptr<Download>& d) { return d.expired(); });
    downloads_.push_back(download);
  });
}

PageClosing::~PageClosing() {
  ForgetProbe();
  g_signal_handlers_disconnect_by_data(view_, this);
}

void PageClosing::Ask(std::function<void(bool may_close)> answer) {
  if (machine_.Asking()) return;  // one question at a time: the first asker is answered
  answer_ = std::move(answer);
  Feed(closing::CloseAsked{watch_.ProcessUp()});
}

void PageClosing::Feed(closing::Event event) {
  for (const closing::Action& action : machine_.Feed(std::move(event))) std::visit(ActionCalls{*this}, action);
}

gboolean PageClosing::ScriptDialog(WebKitScriptDialog* dialog) {
  if (!std::holds_alternative<closing::AskingPage>(machine_.Current()) ||
      webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
    return FALSE;  // not the closing's: the browser's own handling
  // The page stays as far as the engine knows, and never waits on the user: the layer asks.
  webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
  Feed(closing::PageAsks{});
  return TRUE;
}

void PageClosing::ProcessTerminated(WebKitWebProcessTerminationReason) { Feed(closing::ProcessEnded{}); }

void PageClosing::SendProbe() {
  ForgetProbe();
  probe_ = new Probe{this};  // owned by the call: Answered deletes it
  webkit_web_view_evaluate_javascript(view_, "0", -1, kProbeWorld, nullptr, probe_->cancellable.get(), Probe::Answered,
                                      probe_);
}

void PageClosing::ForgetProbe() {
  if (!probe_) return;
  probe_->closing = nullptr;
  g_cancellable_cancel(probe_->cancellable.get());
  probe_ = nullptr;
}

DialogButton PageClosing::AskUser(const char16_t* question, DialogButtons buttons) {
  // The box belongs to the window the page is in, whichever window is active.
  DialogOwnerScope owner(GTK_WIDGET(view_));
  return DialogService().MessageDialog(question, mtConfirmation, buttons, 0);
}

void PageClosing::Answer(bool may_close) {
  ForgetProbe();
  deadline_.Stop();
  if (std::function<void(bool)> answer = std::exchange(answer_, nullptr)) answer(may_close);
}

bool PageClosing::DownloadsRunning() const {
  return std::any_of(downloads_.begin(), downloads_.end(), [](const std::weak_ptr<Download>& weak) {
    const std::shared_ptr<Download> download = weak.lock();
    return download && download->State() == DownloadState::Running;
  });
}

void PageClosing::CancelDownloads() {
  for (const std::weak_ptr<Download>& weak : downloads_)
    if (const std::shared_ptr<Download> download = weak.lock()) download->Cancel();
}

}  // namespace tk
