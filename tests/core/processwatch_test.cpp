// The process watch, told stories as the user, the engine and the clock tell them: each step is
// an event and the actions it must get. A load that starts inside its own command, a deadline
// that passes as the load starts, a process that ends while a command waits and a probe answered
// too late are stories here.
#include "toolkit/core/processwatch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tk::processwatch {

// What the actions are, readable in a failure.
void PrintTo(const Actions& actions, std::ostream* out) {
  struct Text {
    std::string operator()(const RunCommand&) const { return "RunCommand"; }
    std::string operator()(const StartDeadline&) const { return "StartDeadline"; }
    std::string operator()(const StopDeadline&) const { return "StopDeadline"; }
    std::string operator()(const EndProcess&) const { return "EndProcess"; }
    std::string operator()(const SendProbe& a) const { return "SendProbe " + std::to_string(a.probe); }
    std::string operator()(const CancelProbe& a) const { return "CancelProbe " + std::to_string(a.probe); }
    std::string operator()(const CallStuck&) const { return "CallStuck"; }
    std::string operator()(const DropDialogs&) const { return "DropDialogs"; }
  };
  *out << "{";
  for (const Action& action : actions) *out << " " << std::visit(Text{}, action) << ";";
  *out << " }";
}

}  // namespace tk::processwatch

namespace {

using namespace tk::processwatch;

const Actions kNothing;

struct Told {
  Event event;
  Actions actions;
};
using Steps = std::vector<Told>;

Steps operator+(Steps first, const Steps& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

struct Story {
  const char* name;
  Steps steps;
  bool process_up_after = true;
  bool command_pending_after = false;
};

void Tell(const std::vector<Story>& stories) {
  for (const Story& story : stories) {
    SCOPED_TRACE(story.name);
    Machine machine;
    for (std::size_t i = 0; i < story.steps.size(); ++i)
      EXPECT_EQ(machine.Feed(story.steps[i].event), story.steps[i].actions) << "step " << i + 1;
    EXPECT_EQ(machine.ProcessUp(), story.process_up_after);
    EXPECT_EQ(machine.CommandPending(), story.command_pending_after);
  }
}

// The first page: no process is up, so its command is not judged; its load starts one.
const Steps kPageShown = {{CommandGiven{}, {RunCommand{}}}, {CommandReturned{}, kNothing}, {LoadStarted{}, kNothing}};
// A command given to a process that is up: the deadline runs until its load starts.
const Steps kCommandWaits =
    kPageShown + Steps{{CommandGiven{}, {RunCommand{}}}, {CommandReturned{}, {StartDeadline{}}}};
// Stop asks the process for an answer.
const Steps kProbing = kPageShown + Steps{{ProbeAsked{}, {SendProbe{1}, StartDeadline{}}}};

TEST(ProcessWatch, ACommandMustStartItsLoadInTimeWhereAProcessIsUp) {
  Tell({
      {"in time", kCommandWaits + Steps{{LoadStarted{}, {StopDeadline{}}}}},
      {"not in time: given again on a fresh process, which nothing judges",
       kCommandWaits + Steps{{DeadlinePassed{}, {EndProcess{}, RunCommand{}}},
                             {ProcessTerminated{}, {DropDialogs{}}},
                             {DeadlinePassed{}, kNothing}},
       false},
      {"not in time, and the load started on the fresh process",
       kCommandWaits + Steps{{DeadlinePassed{}, {EndProcess{}, RunCommand{}}}, {LoadStarted{}, kNothing}}},
      {"the engine gives up on the process first",
       kCommandWaits + Steps{{Unresponsive{}, {StopDeadline{}, EndProcess{}, RunCommand{}}}}, false},
      {"with no process up: not judged",
       Steps{{CommandGiven{}, {RunCommand{}}},
             {CommandReturned{}, kNothing},
             {DeadlinePassed{}, kNothing},
             {Unresponsive{}, kNothing}},
       false},
      {"taking effect inside its own call",
       kPageShown + Steps{{CommandGiven{}, {RunCommand{}}}, {LoadStarted{}, kNothing}, {CommandReturned{}, kNothing}}},
      {"a deadline passing as the load started",
       kCommandWaits + Steps{{LoadStarted{}, {StopDeadline{}}}, {DeadlinePassed{}, kNothing}}},
      {"still waiting", kCommandWaits, true, true},
      {"waiting inside its own call", kPageShown + Steps{{CommandGiven{}, {RunCommand{}}}}, true, true},
      {"a new command while one waits: the deadline starts again",
       kCommandWaits + Steps{{CommandGiven{}, {StopDeadline{}, RunCommand{}}}, {CommandReturned{}, {StartDeadline{}}}},
       true, true},
  });
}

TEST(ProcessWatch, AProcessThatEndsLeavesACommandWaitingAndAProbeWithNothingToAsk) {
  Tell({
      // The page that replaces it (the crash page) starts a load, which is the command's effect.
      {"while a command waits", kCommandWaits + Steps{{ProcessTerminated{}, {DropDialogs{}}}}, false, true},
      {"while a command waits, past the deadline",
       kCommandWaits + Steps{{ProcessTerminated{}, {DropDialogs{}}}, {DeadlinePassed{}, {EndProcess{}, RunCommand{}}}},
       false},
      {"while a probe waits",
       kProbing +
           Steps{{ProcessTerminated{}, {DropDialogs{}, StopDeadline{}, CancelProbe{1}}}, {ProbeAnswered{1}, kNothing}},
       false},
      {"ended by the layer",
       kCommandWaits + Steps{{EndAsked{}, {StopDeadline{}, EndProcess{}}},
                             {ProcessTerminated{}, {DropDialogs{}}},
                             {DeadlinePassed{}, kNothing}},
       false},
      {"ended by the layer with nothing waiting", kPageShown + Steps{{EndAsked{}, {EndProcess{}}}}, false},
      {"the next command is not judged",
       kPageShown + Steps{{ProcessTerminated{}, {DropDialogs{}}},
                          {CommandGiven{}, {RunCommand{}}},
                          {CommandReturned{}, kNothing}},
       false},
  });
}

// A reload of a page a form produced asks the user whether to send the form again: the process
// has answered the command by asking, and waits for the user, who takes their time.
TEST(ProcessWatch, ACommandWaitingOnTheUserIsNotJudgedUntilTheUserAnswers) {
  const Steps asked = kCommandWaits + Steps{{UserAsked{}, {StopDeadline{}}}};
  Tell({
      {"while the user answers", asked + Steps{{DeadlinePassed{}, kNothing}, {Unresponsive{}, kNothing}}, true, true},
      {"the user lets it go on: judged afresh",
       asked + Steps{{UserAnswered{.goes_on = true}, {StartDeadline{}}}, {LoadStarted{}, {StopDeadline{}}}}},
      {"the user lets it go on, and its load does not start in time",
       asked +
           Steps{{UserAnswered{.goes_on = true}, {StartDeadline{}}}, {DeadlinePassed{}, {EndProcess{}, RunCommand{}}}},
       false},
      {"the user says no: it loads nothing, and is over",
       asked + Steps{{UserAnswered{.goes_on = false}, kNothing}, {DeadlinePassed{}, kNothing}}},
      {"a question with no command in hand",
       kPageShown + Steps{{UserAsked{}, kNothing}, {UserAnswered{true}, kNothing}}},
      {"a new command while the user answers",
       asked + Steps{{CommandGiven{}, {RunCommand{}}},
                     {CommandReturned{}, {StartDeadline{}}},
                     {UserAnswered{.goes_on = false}, kNothing}},
       true, true},
  });
}

TEST(ProcessWatch, AProbeMustBeAnsweredInTimeOrTheProcessIsEnded) {
  Tell({
      {"answered", kProbing + Steps{{ProbeAnswered{1}, {StopDeadline{}}}, {DeadlinePassed{}, kNothing}}},
      {"not answered", kProbing + Steps{{DeadlinePassed{}, {CancelProbe{1}, EndProcess{}, CallStuck{}}}}, false},
      {"answered after the deadline",
       kProbing + Steps{{DeadlinePassed{}, {CancelProbe{1}, EndProcess{}, CallStuck{}}}, {ProbeAnswered{1}, kNothing}},
       false},
      {"with no process up: nothing asked", Steps{{ProbeAsked{}, kNothing}, {DeadlinePassed{}, kNothing}}, false},
      {"a load starting meanwhile", kProbing + Steps{{LoadStarted{}, kNothing}, {ProbeAnswered{1}, {StopDeadline{}}}}},
      {"asked again: the first one's answer counts for nothing",
       kProbing + Steps{{ProbeAsked{}, {StopDeadline{}, CancelProbe{1}, SendProbe{2}, StartDeadline{}}},
                        {ProbeAnswered{1}, kNothing},
                        {ProbeAnswered{2}, {StopDeadline{}}}}},
      {"a new command: the probe is given up, and the command judged",
       kProbing + Steps{{CommandGiven{}, {StopDeadline{}, CancelProbe{1}, RunCommand{}}},
                        {CommandReturned{}, {StartDeadline{}}},
                        {ProbeAnswered{1}, kNothing},
                        {DeadlinePassed{}, {EndProcess{}, RunCommand{}}}},
       false},
      {"Stop while a command waits: the command is given up",
       kCommandWaits + Steps{{ProbeAsked{}, {StopDeadline{}, SendProbe{1}, StartDeadline{}}},
                             {LoadStarted{}, kNothing},
                             {DeadlinePassed{}, {CancelProbe{1}, EndProcess{}, CallStuck{}}}},
       false},
  });
}

}  // namespace
