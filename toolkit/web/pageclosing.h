// What closing its window asks of the web browser control (closing.h is the machine): the page
// gets its beforeunload through the engine (webkit_web_view_try_close); where it asks, which the
// engine lets it only after the user acted in it, the user is asked "Are you sure you want to
// leave this page?" in a box owned by the window; then, while a download runs, "A download is
// in progress. Cancel it and quit?". A page whose process has not answered within half a second
// is ended (the process watch ends it), and one that has crashed keeps nothing: neither holds the
// window.
//
// The layer decides itself: it never takes the view's "close" signal for the page's answer,
// since WebKitGTK 2.50 sends it for any page that has not answered within 50 ms, whatever the
// page would say (BareView.WebKitClosesAPageThatTakesLongerThan50MsToAnswer shows it). The
// engine is told the user stays, at once, so that the page never waits on the question; the
// user's answer to the layer's own question decides.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/core/closing.h"
#include "toolkit/core/observers.h"
#include "toolkit/web/webwatch.h"
#include "toolkit/widgets/dialogs.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {

class Download;

class PageClosing {
 public:
  // view: the view whose page is asked (its signals are connected now, before the browser's
  // own, so that a question the closing asked for is the closing's); watch: its process watch.
  PageClosing(WebKitWebView* view, ProcessWatch& watch);
  ~PageClosing();
  PageClosing(const PageClosing&) = delete;
  PageClosing& operator=(const PageClosing&) = delete;

  // As Control::AskToClose: answer(true) once the window may close, answer(false) if the user
  // chose to keep it.
  void Ask(std::function<void(bool may_close)> answer);
  // Closing has asked the page and has not been answered yet.
  bool Asking() const { return machine_.Asking(); }

 private:
  struct Probe;
  struct ActionCalls;

  void Feed(closing::Event event);
  gboolean ScriptDialog(WebKitScriptDialog* dialog);
  void ProcessTerminated(WebKitWebProcessTerminationReason reason);
  void SendProbe();
  void ForgetProbe();
  // Asks the user in a box owned by the view's window.
  DialogButton AskUser(const char16_t* question, DialogButtons buttons);
  void Answer(bool may_close);
  bool DownloadsRunning() const;
  void CancelDownloads();

  WebKitWebView* view_;
  ProcessWatch& watch_;
  closing::Machine machine_;
  std::function<void(bool)> answer_;
  Probe* probe_ = nullptr;  // owned by the call on its way
  Timer deadline_;
  DeferredCalls questions_;  // a modal box runs once the event that asked for it is over
  std::vector<std::weak_ptr<Download>> downloads_;
  Subscription accepted_;
};

}  // namespace tk
