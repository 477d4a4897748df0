// Closing a window that shows a page, as one state machine: before the window goes, the page is
// given its beforeunload, and where it asks (the engine asks only about a page the user acted
// in), the user is asked whether to leave it; then, while a download runs, whether to cancel it
// and quit. One question at a time, the page's first, and the window goes as soon as the user
// agrees. A page whose process does not answer in time, or has ended, keeps nothing: it never
// holds the window. It knows neither GTK nor WebKit: pageclosing.h turns the engine's signals
// into its events and its actions into calls.
#pragma once

#include <functional>
#include <variant>
#include <vector>

namespace tk::closing {

// ---- The stages: one at a time ----

// Nobody asked to close, or the user chose to stay: nothing is waiting.
struct Open {};
// The page has been given its beforeunload; its answer is due within the deadline.
struct AskingPage {};
// The page asks: the user is asked whether to leave it, with no deadline.
struct AskingToLeave {};
// A download runs: the user is asked whether to cancel it and quit.
struct AskingAboutDownloads {};

// Once the window has gone (the action Close), the machine is Open again: a window shown again
// asks again.
using Stage = std::variant<Open, AskingPage, AskingToLeave, AskingAboutDownloads>;

// ---- Events: the user's ----

// The user asked to close the window (its close button, File › Exit, Ctrl+Q, Ctrl+W).
// page_up: the view has a page whose process runs, and can be asked.
struct CloseAsked {
  bool page_up = false;
};
// The answer to "leave this page?".
struct LeaveAnswered {
  bool leave = false;
};
// The answer to "a download is in progress: cancel it and quit?".
struct DownloadsAnswered {
  bool cancel = false;
};

// ---- Events: the engine's and the clock's ----

// The page has answered without asking the user: it lets the window go.
struct PageAnswered {};
// The page asks whether the user really wants to leave it (its beforeunload, after the user
// acted in it).
struct PageAsks {};
// The page did not answer within the deadline.
struct DeadlinePassed {};
// The page's process ended (it crashed, or was ended): there is nothing left to keep.
struct ProcessEnded {};

using Event =
    std::variant<CloseAsked, LeaveAnswered, DownloadsAnswered, PageAnswered, PageAsks, DeadlinePassed, ProcessEnded>;

// ---- Actions, in order ----

// Give the page its beforeunload and ask its process for an answer, with the deadline running.
struct AskPage {
  bool operator==(const AskPage&) const = default;
};
// The page has answered by asking: its deadline stops.
struct StopDeadline {
  bool operator==(const StopDeadline&) const = default;
};
// End the page's process: it did not answer in time.
struct EndProcess {
  bool operator==(const EndProcess&) const = default;
};
// Ask the user whether to leave the page.
struct AskToLeave {
  bool operator==(const AskToLeave&) const = default;
};
// Ask the user whether to cancel the downloads running and quit.
struct AskAboutDownloads {
  bool operator==(const AskAboutDownloads&) const = default;
};
struct CancelDownloads {
  bool operator==(const CancelDownloads&) const = default;
};
// The window goes.
struct Close {
  bool operator==(const Close&) const = default;
};
// The window stays, and everything in it as it was.
struct StayOpen {
  bool operator==(const StayOpen&) const = default;
};

using Action =
    std::variant<AskPage, StopDeadline, EndProcess, AskToLeave, AskAboutDownloads, CancelDownloads, Close, StayOpen>;
using Actions = std::vector<Action>;

class Machine {
 public:
  // downloads_running tells, when asked, whether a download runs now.
  explicit Machine(std::function<bool()> downloads_running);

  Actions Feed(Event event);
  const Stage& Current() const { return stage_; }
  // Closing has begun and has not ended either way: a question is out or due.
  bool Asking() const { return !std::holds_alternative<Open>(stage_); }

 private:
  Actions On(const CloseAsked& event);
  Actions On(const LeaveAnswered& event);
  Actions On(const DownloadsAnswered& event);
  Actions On(const PageAnswered&);
  Actions On(const PageAsks&);
  Actions On(const DeadlinePassed&);
  Actions On(const ProcessEnded&);

  // The page keeps nothing: what follows it (the downloads' question, or the close), after
  // the actions given.
  Actions PageDone(Actions first = {});

  Stage stage_ = Open{};
  std::function<bool()> downloads_running_;
};

}  // namespace tk::closing
