// Watching that a web view's process answers, so that no page can hold the view: a command of
// the user's must start its load within a moment, and Stop must find the process answering. A
// process that does not (a script that never yields, dialogs in a loop) is ended and the
// command carried out on a fresh one; WebKit keeps the view's history across it. Only commands
// are watched: a page that is merely slow, or one nobody asks to leave, is never ended. What to
// do when is decided in processwatch.h; this turns signals into its events, its actions into calls.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "toolkit/core/processwatch.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {

class ProcessWatch {
 public:
  // view gives the view watched, or null once it is gone; the signals are those of object.
  ProcessWatch(WebKitWebView* object, std::function<WebKitWebView*()> view);
  ~ProcessWatch();
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;

  // Runs start, which starts a load in the view. Where the view's process is up and the load
  // has not started within the time, ends the process and runs start again on a fresh one.
  void Command(std::function<void()> start);
  // Asks the view's process for an answer; where none comes within the time, ends the process
  // and calls stuck. Nothing happens where there is no process up to ask.
  void Probe(std::function<void()> stuck);
  // Ends the view's process now (the view keeps its history); a command in hand is forgotten.
  void EndProcess();
  // The command in hand has reached the view's process, which waits on the user now (whether to
  // send a form again): it is not judged while the user answers. CommandResumed(true) then
  // judges it afresh, where the user let it go on; CommandResumed(false) forgets it, as it loads
  // nothing. Nothing happens where no command is in hand.
  void CommandWaits();
  void CommandResumed(bool goes_on);
  // The view's process has started a load and has not ended since.
  bool ProcessUp() const { return machine_.ProcessUp(); }
  // A command has been given and has not yet taken effect.
  bool CommandPending() const { return machine_.CommandPending(); }

 private:
  struct Question;
  struct Calls;

  void Feed(processwatch::Event event);
  void LoadChanged(WebKitLoadEvent event);
  void ProcessTerminated(WebKitWebProcessTerminationReason reason);
  void ResponsivenessChanged(GParamSpec* property);

  WebKitWebView* object_;
  std::function<WebKitWebView*()> view_;
  processwatch::Machine machine_;
  std::function<void()> command_;  // the latest command given, to give again where it does not take effect
  std::function<void()> stuck_;    // what the latest prober asked to be told
  Question* question_ = nullptr;   // the probe out, owned by the call on its way
  Timer deadline_;                 // runs while a command or a probe waits
  DeferredCalls after_end_;
};

}  // namespace tk
