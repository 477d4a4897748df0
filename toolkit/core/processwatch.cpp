#include "toolkit/core/processwatch.h"

namespace tk::processwatch {

Actions Machine::Feed(Event event) {
  return std::visit([this](const auto& e) { return On(e); }, event);
}

bool Machine::CommandPending() const {
  return std::holds_alternative<Giving>(mode_) || std::holds_alternative<Commanding>(mode_) ||
         std::holds_alternative<WaitingForUser>(mode_);
}

Actions Machine::On(const CommandGiven&) {
  Actions actions = Forget();
  mode_ = Giving{process_up_};
  actions.push_back(RunCommand{});
  return actions;
}

Actions Machine::On(const CommandReturned&) {
  const auto* giving = std::get_if<Giving>(&mode_);
  if (!giving) return {};  // taken effect already: its load started inside it
  if (!giving->judged) {
    mode_ = Idle{};
    return {};
  }
  mode_ = Commanding{};
  return {StartDeadline{}};
}

Actions Machine::On(const ProbeAsked&) {
  if (!process_up_) return {};
  Actions actions = Forget();
  mode_ = Probing{++probes_};
  actions.push_back(SendProbe{probes_});
  actions.push_back(StartDeadline{});
  return actions;
}

Actions Machine::On(const EndAsked&) {
  Actions actions = Forget();
  process_up_ = false;
  actions.push_back(EndProcess{});
  return actions;
}

Actions Machine::On(const UserAsked&) {
  // The process has answered the command by asking: it is not stuck, the user is thinking.
  if (!std::holds_alternative<Commanding>(mode_)) return {};
  mode_ = WaitingForUser{};
  return {StopDeadline{}};
}

Actions Machine::On(const UserAnswered& event) {
  if (!std::holds_alternative<WaitingForUser>(mode_)) return {};
  if (!event.goes_on) {
    mode_ = Idle{};  // nothing loads: the command is over
    return {};
  }
  mode_ = Commanding{};  // judged afresh from the answer on
  return {StartDeadline{}};
}

Actions Machine::On(const LoadStarted&) {
  // Only a start: the commit of the load before the command can reach the view after the
  // command was given (a reload just asked for, say), while the command's own load waits in a
  // page's beforeunload handler that never returns.
  process_up_ = true;
  if (std::holds_alternative<Giving>(mode_) || std::holds_alternative<WaitingForUser>(mode_)) mode_ = Idle{};
  if (std::holds_alternative<Commanding>(mode_)) return Forget();
  return {};
}

Actions Machine::On(const ProcessTerminated&) {
  process_up_ = false;
  Actions actions = {DropDialogs{}};
  // A process that ended by itself has taken the page with it, and the view shows what replaces
  // it: a probe has nothing left to ask. A command still waits for its load.
  if (!CommandPending())
    for (Action& action : Forget()) actions.push_back(action);
  return actions;
}

Actions Machine::On(const Unresponsive&) {
  // No reason to wait for the deadline; while the user answers, there is none.
  if (!CommandPending() || std::holds_alternative<WaitingForUser>(mode_)) return {};
  return GiveAgain();
}

Actions Machine::On(const ProbeAnswered& event) {
  const auto* probing = std::get_if<Probing>(&mode_);
  if (!probing || probing->probe != event.probe) return {};  // a probe given up on
  mode_ = Idle{};
  return {StopDeadline{}};
}

Actions Machine::On(const DeadlinePassed&) {
  if (std::holds_alternative<Commanding>(mode_)) {
    mode_ = Idle{};  // the deadline is over
    return GiveAgain();
  }
  const auto* probing = std::get_if<Probing>(&mode_);
  if (!probing) return {};  // nothing waits for it any more
  const int probe = probing->probe;
  mode_ = Idle{};
  process_up_ = false;
  return {CancelProbe{probe}, EndProcess{}, CallStuck{}};
}

Actions Machine::Forget() {
  Actions actions;
  if (std::holds_alternative<Commanding>(mode_)) actions.push_back(StopDeadline{});
  if (const auto* probing = std::get_if<Probing>(&mode_)) {
    actions.push_back(StopDeadline{});
    actions.push_back(CancelProbe{probing->probe});
  }
  mode_ = Idle{};
  return actions;
}

Actions Machine::GiveAgain() {
  Actions actions = Forget();
  process_up_ = false;
  actions.push_back(EndProcess{});
  actions.push_back(RunCommand{});
  return actions;
}

}  // namespace tk::processwatch
