// A download's transfer, told stories as the user, the engine and the file system tell them:
// each step is an event and the actions it must get. The engine's ways of ending a download
// (failing while the user is asked, finishing after it failed, taking a connection cut short
// for the end) are stories here.
#include "toolkit/core/transfer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tk::transfer {

// What the actions are, readable in a failure.
void PrintTo(const Actions& actions, std::ostream* out) {
  // One overload for each kind of action: std::visit does not compile if a kind has none, so a new
  // action needs its text here. GoogleTest finds PrintTo through the namespace of its argument, so
  // it has to stay in tk::transfer.
  struct Text {
    std::string operator()(const ReportAccepted& a) const { return "ReportAccepted " + a.path; }
    std::string operator()(const SetDestination& a) const { return "SetDestination " + a.partial; }
    std::string operator()(const ReportProgress&) const { return "ReportProgress"; }
    std::string operator()(const CancelEngine&) const { return "CancelEngine"; }
    std::string operator()(const RemovePartial& a) const { return "RemovePartial " + a.partial; }
    std::string operator()(const Rename& a) const { return "Rename " + a.partial + " to " + a.chosen; }
    std::string operator()(const ReportDone& a) const { return "ReportDone " + std::to_string(a.size); }
    std::string operator()(const ReportFailed& a) const { return "ReportFailed " + a.reason; }
    std::string operator()(const ReportCancelled&) const { return "ReportCancelled"; }
  };
  *out << "{";
  for (const Action& action : actions) *out << " " << std::visit(Text{}, action) << ";";
  *out << " }";
}

}  // namespace tk::transfer

namespace {

using namespace tk::transfer;

const std::string kChosen = "/home/user/Downloads/report.pdf";
// Must agree with the function that Tell gives the machine, which forms the partial name in the
// same way.
const std::string kPartial = kChosen + ".part";

const Actions kNothing;
const Answered kAccepted{kChosen};
const Answered kRefused{std::nullopt};
// What an accepted question gives at once, in this order: the first progress report comes with the
// acceptance, before any data.
const Actions kRuns = {ReportAccepted{kChosen}, SetDestination{kPartial}, ReportProgress{}};
// The flag tells a cancelled download from a failed one. The text is the reason that a failure
// report passes on.
const EngineFailed kCancelled{true, ""};
const EngineFailed kNetworkError{false, "Network error"};

// The actions must match completely and in order, so kNothing is a real expectation: the event
// must have no effect.
struct Told {
  Event event;
  Actions actions;
};
using Steps = std::vector<Told>;

// Takes the first steps by value, so that kAccepting can start many stories without being changed.
Steps operator+(Steps first, const Steps& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// The defaults describe a story told to its end. Only one that stops midway has to state the last
// two fields.
struct Story {
  const char* name;
  Steps steps;
  bool question_open_after = false;
  bool ended_after = true;
};

void Tell(const std::vector<Story>& stories) {
  for (const Story& story : stories) {
    SCOPED_TRACE(story.name);
    // Each story gets a fresh machine. It is only fed events and returns actions that nobody
    // carries out here, so the result of a rename has to be told to it as a Renamed event.
    Machine machine([](const std::string& chosen) { return chosen + ".part"; });
    // A wrong step does not stop the story, so the failures after it may only be its consequences;
    // the first one reported is the one to look at.
    for (std::size_t i = 0; i < story.steps.size(); ++i)
      EXPECT_EQ(machine.Feed(story.steps[i].event), story.steps[i].actions) << "step " << i + 1;
    EXPECT_EQ(machine.QuestionOpen(), story.question_open_after);
    EXPECT_EQ(machine.HasEnded(), story.ended_after);
  }
}

const Steps kAccepting = {{kAccepted, kRuns}};

TEST(Transfer, AnAcceptedDownloadArrivesUnderAPartialNameAndTakesTheChosenOneOnceComplete) {
  // The end of the data is not yet the end of the download: done is reported only when the rename
  // has succeeded. A second finish from the engine must not start another rename.
  const Steps renamed = {{EngineFinished{5000, 5000}, {Rename{kPartial, kChosen}}},
                         {Renamed{}, {ReportDone{5000}}},
                         {EngineFinished{5000, 5000}, kNothing}};
  // Times are in microseconds and count from the last report, not from the last data. After the
  // report at 1'000'000, data at 1'099'999 is 99'999 later and gives nothing, while 1'100'000 is
  // exactly a tenth of a second later and reports. An announced size of 0 means unknown, so 5000
  // bytes then count as complete.
  Tell({
      {"progress at most every tenth of a second", kAccepting +
                                                       Steps{{DataReceived{1'000'000}, {ReportProgress{}}},
                                                             {DataReceived{1'060'000}, kNothing},
                                                             {DataReceived{1'099'999}, kNothing},
                                                             {DataReceived{1'100'000}, {ReportProgress{}}}} +
                                                       renamed},
      {"a size not announced",
       kAccepting + Steps{{EngineFinished{5000, 0}, {Rename{kPartial, kChosen}}}, {Renamed{}, {ReportDone{5000}}}}},
      {"still running", kAccepting + Steps{{DataReceived{1'000'000}, {ReportProgress{}}}}, false, false},
  });
}

TEST(Transfer, ADownloadThatDoesNotCompleteLeavesNothingBehind) {
  // Cancelling in the window only asks the engine to stop; the partial file is removed and the end
  // reported when the engine answers with its failure. A refusal ends the download at once, and
  // has no partial file to remove because no destination was set. With 100 bytes of an announced
  // 400, the finish is treated as a failure and no rename is tried. Whatever arrives after the end
  // must give no action, or the user would be told twice.
  Tell({
      {"refused", Steps{{kRefused, {ReportCancelled{}, CancelEngine{}}}, {kCancelled, kNothing}}},
      // WebKitGTK takes a connection that closes early for the end of the file.
      {"cut short", kAccepting + Steps{{EngineFinished{100, 400},
                                        {RemovePartial{kPartial},
                                         ReportFailed{"the connection ended after 100 bytes of 400 bytes."}}},
                                       {Renamed{}, kNothing}}},
      {"failed, then finished",
       kAccepting + Steps{{kNetworkError, {RemovePartial{kPartial}, ReportFailed{"Network error"}}},
                          {EngineFinished{0, 400}, kNothing},
                          {DataReceived{1'000'000}, kNothing}}},
      {"cancelled in its window", kAccepting + Steps{{CancelAsked{}, {CancelEngine{}}},
                                                     {kCancelled, {RemovePartial{kPartial}, ReportCancelled{}}},
                                                     {EngineFinished{0, 400}, kNothing},
                                                     {CancelAsked{}, kNothing}}},
      {"the rename failing",
       kAccepting + Steps{{EngineFinished{400, 400}, {Rename{kPartial, kChosen}}},
                          {Renamed{"Permission denied"},
                           {RemovePartial{kPartial}, ReportFailed{"cannot save the file: Permission denied"}}}}},
      // Finished between the user's Cancel and the engine's: it is complete, and saved.
      {"finished as it was cancelled", kAccepting + Steps{{CancelAsked{}, {CancelEngine{}}},
                                                          {EngineFinished{400, 400}, {Rename{kPartial, kChosen}}},
                                                          {Renamed{}, {ReportDone{400}}},
                                                          {kCancelled, kNothing}}},
  });
}

TEST(Transfer, TheQuestionStaysOpenWhateverTheEngineDoesMeanwhile) {
  // A failure while the user is being asked is kept back until the answer. Acceptance then gives
  // ReportAccepted followed by ReportFailed, with no SetDestination, since there is nothing left
  // to receive. Refusal gives the same actions as for a healthy download. CancelAsked before the
  // answer is not remembered: the acceptance after it starts the download as usual. Only the first
  // answer counts, so a refusal after an acceptance does not cancel.
  Tell({
      {"failed, then accepted", Steps{{kNetworkError, kNothing},
                                      {DataReceived{1'000'000}, kNothing},
                                      {kAccepted, {ReportAccepted{kChosen}, ReportFailed{"Network error"}}},
                                      {EngineFinished{0, 0}, kNothing}}},
      {"cancelled, then accepted",
       Steps{{kCancelled, kNothing},
             {kAccepted, {ReportAccepted{kChosen}, ReportFailed{"cancelled before it was saved."}}}}},
      {"failed, then refused", Steps{{kNetworkError, kNothing}, {kRefused, {ReportCancelled{}, CancelEngine{}}}}},
      {"failed while asked, still asked", Steps{{kNetworkError, kNothing}}, true, false},
      // Its window, and with it Cancel, comes once the user has answered.
      {"Cancel while asked", Steps{{CancelAsked{}, kNothing}, {kAccepted, kRuns}}, false, false},
      {"asked", Steps{{EngineFinished{0, 0}, kNothing}, {Renamed{}, kNothing}}, true, false},
      {"answered twice", kAccepting + Steps{{kRefused, kNothing}, {kAccepted, kNothing}}, false, false},
  });
}

}  // namespace
