// Closing a window that shows a page, told as stories: each step is an event and the actions it
// must get. The engine's late reports (an answer after the user was asked, a deadline after the
// page asked) are rows of their own.
#include "toolkit/core/closing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tk::closing {

// Lets GoogleTest print the actions of a failed step by name. It stands in tk::closing because
// GoogleTest finds PrintTo through the namespaces of its argument's types.
void PrintTo(const Actions& actions, std::ostream* out) {
  // Indexed by action.index(), so the names must keep the order of Action's alternatives, and a
  // new alternative needs its name here or the lookup runs past the end.
  static const char* const kNames[] = {"AskPage",           "StopDeadline",    "EndProcess", "AskToLeave",
                                       "AskAboutDownloads", "CancelDownloads", "Close",      "StayOpen"};
  *out << "{";
  for (const Action& action : actions) *out << " " << kNames[action.index()] << ";";
  *out << " }";
}

}  // namespace tk::closing

namespace {

using namespace tk::closing;

struct Step {
  Event event;
  Actions actions;
};
using Steps = std::vector<Step>;

// Takes its left side by value, so joining steps onto kPageAsked or kUserAsked leaves those shared
// beginnings unchanged.
Steps operator+(Steps first, const Steps& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// One run of a machine from its first event; downloads_running is what the machine is told
// whenever it asks during that run, and stays the same throughout.
struct Story {
  const char* name;
  Steps steps;
  bool downloads_running = false;
};

// Feeds each story to a machine of its own, so no state passes between stories. A mismatch does
// not stop the run, so one wrong step can make the later ones fail too.
void Tell(const std::vector<Story>& stories) {
  for (const Story& story : stories) {
    SCOPED_TRACE(story.name);
    Machine machine([&] { return story.downloads_running; });
    for (std::size_t i = 0; i < story.steps.size(); ++i)
      EXPECT_EQ(machine.Feed(story.steps[i].event), story.steps[i].actions) << "step " << i + 1;
    // A story must therefore end with its last question answered or overtaken by another event.
    EXPECT_FALSE(machine.Asking()) << "a question left out at the end";
  }
}

// Shared openings of the stories. kUserAsked is built from kPageAsked and so has to be defined
// after it.
const Steps kPageAsked = {{CloseAsked{.page_up = true}, {AskPage{}}}};
// The deadline stops as soon as the page asks, so the time the user takes to answer does not count
// against the page.
const Steps kUserAsked = kPageAsked + Steps{{PageAsks{}, {StopDeadline{}, AskToLeave{}}}};

// The last story closes twice on one machine: after StayOpen it must take a new CloseAsked from
// the start, deadline included.
TEST(Closing, APageThatDoesNotAskLetsTheWindowGoAndOneThatAsksLeavesItToTheUser) {
  Tell({
      {"no page to ask", {{CloseAsked{.page_up = false}, {Close{}}}}},
      {"the page answers without asking", kPageAsked + Steps{{PageAnswered{}, {StopDeadline{}, Close{}}}}},
      {"the user leaves", kUserAsked + Steps{{LeaveAnswered{.leave = true}, {Close{}}}}},
      {"the user stays, and is asked again next time",
       kUserAsked + Steps{{LeaveAnswered{.leave = false}, {StayOpen{}}}} + kUserAsked +
           Steps{{LeaveAnswered{.leave = true}, {Close{}}}}},
  });
}

// A passed deadline needs no StopDeadline, but the process must be ended before Close. If the
// process ends by itself, it is the other way round: only the deadline is left to stop.
TEST(Closing, APageThatCannotAnswerNeverHoldsTheWindow) {
  Tell({
      {"stuck: no answer in time", kPageAsked + Steps{{DeadlinePassed{}, {EndProcess{}, Close{}}}}},
      {"its process ends while it is asked", kPageAsked + Steps{{ProcessEnded{}, {StopDeadline{}, Close{}}}}},
  });
}

// The trailing true sets downloads_running. CancelDownloads appears only once the user has agreed,
// and ahead of Close; staying on the page skips the downloads' question altogether.
TEST(Closing, ARunningDownloadIsAskedAboutAfterThePageAndCancelKeepsEverything) {
  Tell({
      {"no page: the downloads' question alone",
       {{CloseAsked{.page_up = false}, {AskAboutDownloads{}}},
        {DownloadsAnswered{.cancel = true}, {CancelDownloads{}, Close{}}}},
       true},
      {"after the page's answer; Cancel keeps the window and the download",
       kPageAsked + Steps{{PageAnswered{}, {StopDeadline{}, AskAboutDownloads{}}},
                          {DownloadsAnswered{.cancel = false}, {StayOpen{}}}},
       true},
      {"after the user chose to leave the page",
       kUserAsked + Steps{{LeaveAnswered{.leave = true}, {AskAboutDownloads{}}},
                          {DownloadsAnswered{.cancel = true}, {CancelDownloads{}, Close{}}}},
       true},
      {"not when the user stays on the page", kUserAsked + Steps{{LeaveAnswered{.leave = false}, {StayOpen{}}}}, true},
      {"after a stuck page was ended",
       kPageAsked + Steps{{DeadlinePassed{}, {EndProcess{}, AskAboutDownloads{}}},
                          {DownloadsAnswered{.cancel = true}, {CancelDownloads{}, Close{}}}},
       true},
  });
}

TEST(Closing, OneQuestionAtATime) {
  // A repeated close request gets no actions, and the answer after it is still handled as if the
  // request had not come.
  const Step again = {CloseAsked{.page_up = true}, {}};
  Tell({
      {"while the page is asked", kPageAsked + Steps{again, {PageAnswered{}, {StopDeadline{}, Close{}}}}},
      {"while the user is asked about the page",
       kUserAsked + Steps{again, {LeaveAnswered{.leave = false}, {StayOpen{}}}}},
      {"while the user is asked about the downloads",
       {{CloseAsked{.page_up = false}, {AskAboutDownloads{}}},
        again,
        {DownloadsAnswered{.cancel = false}, {StayOpen{}}}},
       true},
  });
}

// The page's process answers the probe after the question it asked, and the engine goes on
// reporting whatever it reports: nothing after the first answer changes the course.
TEST(Closing, TheEnginesLateReportsChangeNothing) {
  Tell({
      {"the probe's answer after the page asked",
       kUserAsked + Steps{{PageAnswered{}, {}}, {LeaveAnswered{.leave = false}, {StayOpen{}}}}},
      {"the deadline after the page asked",
       kUserAsked + Steps{{DeadlinePassed{}, {}}, {LeaveAnswered{.leave = true}, {Close{}}}}},
      {"the process ending while the user is asked",
       kUserAsked + Steps{{ProcessEnded{}, {}}, {LeaveAnswered{.leave = false}, {StayOpen{}}}}},
      {"reports when nobody asked to close",
       {{PageAnswered{}, {}},
        {PageAsks{}, {}},
        {DeadlinePassed{}, {}},
        {ProcessEnded{}, {}},
        {LeaveAnswered{.leave = true}, {}},
        {DownloadsAnswered{.cancel = true}, {}}}},
      {"a question the page asks after the user stayed",
       kUserAsked + Steps{{LeaveAnswered{.leave = false}, {StayOpen{}}}, {PageAsks{}, {}}}},
  });
}

// The machine must ask about downloads when it needs to know, not when closing begins: running is
// true at CloseAsked and false by LeaveAnswered, so the result is Close and not AskAboutDownloads.
TEST(Closing, ADownloadThatEndedWhileThePageWasAskedIsNotAskedAbout) {
  bool running = true;
  Machine machine([&] { return running; });
  EXPECT_EQ(machine.Feed(CloseAsked{.page_up = true}), (Actions{AskPage{}}));
  EXPECT_EQ(machine.Feed(PageAsks{}), (Actions{StopDeadline{}, AskToLeave{}}));
  running = false;
  EXPECT_EQ(machine.Feed(LeaveAnswered{.leave = true}), (Actions{Close{}}));
}

}  // namespace
