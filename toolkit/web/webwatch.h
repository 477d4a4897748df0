// Watching that a web view's process answers, so that no page can hold the view: a command of
// the user's must start its load within a moment, and Stop must find the process answering. A
// process that does not (a script that never yields, dialogs in a loop) is ended and the
// command carried out on a fresh one; WebKit keeps the view's history across it. Only commands
// are watched: a page that is merely slow, or one nobody asks to leave, is never ended.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <variant>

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
  // The view's process has started a load and has not ended since.
  bool ProcessUp() const { return process_up_; }
  // A command has been given and has not yet taken effect.
  bool CommandPending() const { return std::holds_alternative<Commanding>(mode_); }

 private:
  struct Question;
  struct Idle {};
  // A command given whose load has not started yet: given again on a fresh process if it does not.
  struct Commanding {
    std::function<void()> command;
  };
  // A probe awaiting its answer; stuck is what to do if none comes.
  struct Probing {
    std::function<void()> stuck;
    Question* question;  // owned by the call on its way
  };

  void LoadChanged(WebKitLoadEvent event);
  void ProcessTerminated(WebKitWebProcessTerminationReason reason);
  void ResponsivenessChanged(GParamSpec* property);
  void Unanswered();
  void Answered();
  void Forget();

  WebKitWebView* object_;
  std::function<WebKitWebView*()> view_;
  // The view's process has started a load since it (re)started: before that it may still be
  // starting up, and its slowness says nothing about the page.
  bool process_up_ = false;
  std::variant<Idle, Commanding, Probing> mode_;
  Timer deadline_;  // runs while commanding or probing
  DeferredCalls after_end_;
};

}  // namespace tk
