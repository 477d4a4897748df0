#include "toolkit/core/closing.h"

#include <utility>

namespace tk::closing {

Machine::Machine(std::function<bool()> downloads_running) : downloads_running_(std::move(downloads_running)) {}

Actions Machine::Feed(Event event) {
  return std::visit([this](const auto& e) { return On(e); }, event);
}

Actions Machine::On(const CloseAsked& event) {
  // One question at a time: a request while one is out adds nothing.
  if (Asking()) return {};
  if (!event.page_up) return PageDone();
  stage_ = AskingPage{};
  return {AskPage{}};
}

Actions Machine::On(const PageAnswered&) {
  if (!std::holds_alternative<AskingPage>(stage_)) return {};
  return PageDone({StopDeadline{}});
}

Actions Machine::On(const PageAsks&) {
  if (!std::holds_alternative<AskingPage>(stage_)) return {};
  stage_ = AskingToLeave{};
  return {StopDeadline{}, AskToLeave{}};
}

Actions Machine::On(const DeadlinePassed&) {
  // A page that neither answers nor asks in time is stuck: it cannot hold the window.
  if (!std::holds_alternative<AskingPage>(stage_)) return {};
  return PageDone({EndProcess{}});
}

Actions Machine::On(const ProcessEnded&) {
  // While the user is asked about the page, the answer decides, whatever became of it.
  if (!std::holds_alternative<AskingPage>(stage_)) return {};
  return PageDone({StopDeadline{}});
}

Actions Machine::On(const LeaveAnswered& event) {
  if (!std::holds_alternative<AskingToLeave>(stage_)) return {};
  if (event.leave) return PageDone();
  stage_ = Open{};
  return {StayOpen{}};
}

Actions Machine::On(const DownloadsAnswered& event) {
  if (!std::holds_alternative<AskingAboutDownloads>(stage_)) return {};
  stage_ = Open{};
  if (event.cancel) return {CancelDownloads{}, Close{}};
  return {StayOpen{}};
}

Actions Machine::PageDone(Actions first) {
  if (downloads_running_ && downloads_running_()) {
    stage_ = AskingAboutDownloads{};
    first.push_back(AskAboutDownloads{});
  } else {
    stage_ = Open{};
    first.push_back(Close{});
  }
  return first;
}

}  // namespace tk::closing
