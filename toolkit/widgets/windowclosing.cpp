#include "toolkit/widgets/windowclosing.h"

#include <utility>

#include "toolkit/widgets/controls.h"

namespace tk {

struct WindowClosing::Round {
  std::vector<Control*> controls;
};

WindowClosing::WindowClosing(std::function<std::vector<Control*>()> controls, std::function<void()> close)
    : controls_(std::move(controls)), close_(std::move(close)) {}

void WindowClosing::Request() {
  if (Asking()) return;
  asking_ = std::make_shared<Round>(Round{controls_()});
  AskFrom(0);
}

void WindowClosing::AskFrom(std::size_t next) {
  const std::shared_ptr<Round> round = asking_;
  if (next == round->controls.size()) {
    asking_.reset();
    close_();
    return;
  }
  // The controls are the window's: they go with it, and take their pending answers along.
  round->controls[next]->AskToClose([this, weak = std::weak_ptr<Round>(round), next](bool may_close) {
    if (weak.lock() != asking_) return;  // an answer to a request already settled
    if (!may_close) {
      asking_.reset();
      return;
    }
    AskFrom(next + 1);
  });
}

}  // namespace tk
