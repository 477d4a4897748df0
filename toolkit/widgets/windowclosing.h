// Closing a form's window the way the user asked for it (its close button, File › Exit, a key):
// each control first gets the chance to keep what closing would lose (a page the user typed
// into asks whether to leave it), one control at a time, and the window goes as soon as every
// one agrees. A request while closing is under way adds nothing: one question at a time.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace tk {

class Control;

class WindowClosing {
 public:
  // controls gives the controls to ask, in order; close makes the window go.
  WindowClosing(std::function<std::vector<Control*>()> controls, std::function<void()> close);
  WindowClosing(const WindowClosing&) = delete;
  WindowClosing& operator=(const WindowClosing&) = delete;

  void Request();
  // A request is being answered.
  bool Asking() const { return asking_ != nullptr; }

 private:
  struct Round;
  void AskFrom(std::size_t next);

  std::function<std::vector<Control*>()> controls_;
  std::function<void()> close_;
  // The request being answered; a control's late answer to an earlier one finds it gone.
  std::shared_ptr<Round> asking_;
};

}  // namespace tk
