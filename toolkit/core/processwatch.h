// Whether a web view's process answers the user, as a state machine: a command must start its
// load within a deadline, and a probe (after Stop) must be answered within one; a process that
// does neither is ended, and the command given again on a fresh one, or the prober told. Only
// commands are judged: a page that is merely slow, or a process still starting, never is. It is
// fed the user's commands, the engine's reports and the deadline, and answers with the actions
// to take; it knows neither GTK nor WebKit: webwatch.cpp turns signals into events and actions
// into calls, and holds the command and the prober's callback itself.
#pragma once

#include <variant>
#include <vector>

namespace tk::processwatch {

// ---- The modes: one at a time, each with its own data ----

// Nothing asked of the process is waiting for it.
struct Idle {};
// A command is running now, inside its own call; its load may start before it returns. judged:
// a process was up when it was given; where none was, it starts one, which nothing judges.
struct Giving {
  bool judged = false;
};
// A command has returned and its load has not started; the deadline runs. Past it, the
// process is ended and the command given again, on a fresh one.
struct Commanding {};
// A probe is out and the deadline runs. Past it, the process is ended and the prober told.
struct Probing {
  int probe = 0;
};
// The command has reached the process, which waits on the user (whether to send a form again):
// no deadline runs while the user answers.
struct WaitingForUser {};

using Mode = std::variant<Idle, Giving, Commanding, Probing, WaitingForUser>;

// ---- Events: the user's ----

// A command is given: it starts a load in the view.
struct CommandGiven {};
// The command has returned.
struct CommandReturned {};
// Is the process answering? (Nothing is asked where no process is up.)
struct ProbeAsked {};
// End the process now; a command in hand is forgotten.
struct EndAsked {};
// The command in hand waits on the user's answer to a question the page's load asked.
struct UserAsked {};
// The user has answered: goes_on, the command's load goes ahead; otherwise it loads nothing.
struct UserAnswered {
  bool goes_on = false;
};

// ---- Events: the engine's and the clock's ----

struct LoadStarted {};
struct ProcessTerminated {};
// The engine's own verdict, some seconds after a message went unanswered.
struct Unresponsive {};
struct ProbeAnswered {
  int probe = 0;
};
struct DeadlinePassed {};

using Event = std::variant<CommandGiven, CommandReturned, ProbeAsked, EndAsked, UserAsked, UserAnswered, LoadStarted,
                           ProcessTerminated, Unresponsive, ProbeAnswered, DeadlinePassed>;

// ---- Actions, in order ----

// Run the latest command given.
struct RunCommand {
  bool operator==(const RunCommand&) const = default;
};
struct StartDeadline {
  bool operator==(const StartDeadline&) const = default;
};
struct StopDeadline {
  bool operator==(const StopDeadline&) const = default;
};
// Terminate the view's process (the view keeps its history).
struct EndProcess {
  bool operator==(const EndProcess&) const = default;
};
// Ask the process for an answer, to be fed back as ProbeAnswered{probe}.
struct SendProbe {
  int probe = 0;
  bool operator==(const SendProbe&) const = default;
};
// Its answer, if any comes, is not to be fed back.
struct CancelProbe {
  int probe = 0;
  bool operator==(const CancelProbe&) const = default;
};
// Tell the latest prober that the process did not answer, and was ended.
struct CallStuck {
  bool operator==(const CallStuck&) const = default;
};
// Once the event is handled, take away what the ended process left over the view.
struct DropDialogs {
  bool operator==(const DropDialogs&) const = default;
};

using Action =
    std::variant<RunCommand, StartDeadline, StopDeadline, EndProcess, SendProbe, CancelProbe, CallStuck, DropDialogs>;
using Actions = std::vector<Action>;

class Machine {
 public:
  Actions Feed(Event event);
  // The view's process has started a load and has not ended since: before that it may still
  // be starting up, and its slowness says nothing about the page.
  bool ProcessUp() const { return process_up_; }
  // A command has been given and has not yet taken effect.
  bool CommandPending() const;

 private:
  Actions On(const CommandGiven&);
  Actions On(const CommandReturned&);
  Actions On(const ProbeAsked&);
  Actions On(const EndAsked&);
  Actions On(const UserAsked&);
  Actions On(const UserAnswered& event);
  Actions On(const LoadStarted&);
  Actions On(const ProcessTerminated&);
  Actions On(const Unresponsive&);
  Actions On(const ProbeAnswered& event);
  Actions On(const DeadlinePassed&);

  // Leaves what is waiting: its deadline stops, and its probe is not heard of again.
  Actions Forget();
  // The command did not take effect in time: it is given again on a fresh process, which
  // nothing judges while it starts.
  Actions GiveAgain();

  Mode mode_ = Idle{};
  bool process_up_ = false;
  int probes_ = 0;  // probes sent
};

}  // namespace tk::processwatch
