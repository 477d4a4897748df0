// The find bar's count, told stories as the user and the engine tell them: each step is an event
// and the answer it must get, the calls to make and what the count says then. The engine answers
// its calls in order but names neither the search nor the step it answers: the races between
// them are stories here.
#include "toolkit/core/findcount.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tk::findcount {

// What an answer asks for, readable in a failure.
void PrintTo(const Answer& answer, std::ostream* out) {
  // One overload for each kind of action. std::visit has to accept them all, so a kind added to
  // Action without an overload here fails to compile.
  struct Text {
    std::string operator()(const StartFromTheTop&) const { return "StartFromTheTop"; }
    std::string operator()(const Find& a) const { return "Find " + a.text; }
    std::string operator()(const CountMatches& a) const { return "CountMatches " + a.text; }
    std::string operator()(const FindNext&) const { return "FindNext"; }
    std::string operator()(const FindPrevious&) const { return "FindPrevious"; }
    std::string operator()(const EndSearch&) const { return "EndSearch"; }
  };
  *out << "{";
  // Printed in the order the calls are to be made, which is part of what the stories compare.
  for (const Action& action : answer.actions) *out << " " << std::visit(Text{}, action) << ";";
  *out << " count '" << answer.count << "' }";
}

}  // namespace tk::findcount

namespace {

using namespace tk::findcount;

// Asks the engine to find text from the top, and to count it; the count says nothing yet.
Answer Searches(const std::string& text) { return {{StartFromTheTop{}, Find{text}, CountMatches{text}}, ""}; }
// An answer that makes no call to the engine: only the count may change.
Answer Says(const std::string& count) { return {{}, count}; }
// The count given here is the one from before the step, since the position moves when the engine
// answers and not when the user asks.
Answer Next(const std::string& count) { return {{FindNext{}}, count}; }
Answer Previous(const std::string& count) { return {{FindPrevious{}}, count}; }

// The flag is the direction, true for forward, and the text is what the field holds at that
// moment. The default matches what most stories search for, so the step moves on; another text
// would start a new search.
Step Forward(const std::string& field = "tarn") { return {true, field}; }
Step Backward(const std::string& field = "tarn") { return {false, field}; }

// One step of a story: what happens, and the whole answer it must get, calls and count together.
struct Told {
  Event event;
  Answer answer;
};
using Steps = std::vector<Told>;

// Takes the first part by value, so a shared beginning such as kThreeFound is copied and stays as
// it was for the next story.
Steps operator+(Steps first, const Steps& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// The name shows in the trace of a failure, together with the number of the step.
struct Story {
  const char* name;
  Steps steps;
};

// Feeds the events in order and compares each answer. A wrong answer does not stop the story, so
// one mistake can make later steps fail too: read the first failure first.
void Tell(const std::vector<Story>& stories) {
  for (const Story& story : stories) {
    SCOPED_TRACE(story.name);
    // A new machine for each story, so no unanswered call or count leaks from one into the next.
    Machine machine;
    for (std::size_t i = 0; i < story.steps.size(); ++i)
      EXPECT_EQ(machine.Feed(story.steps[i].event), story.steps[i].answer) << "step " << i + 1;
  }
}

// "tarn" three times in the page, found and counted in the engine's usual order.
const Steps kThreeFound = {
    {Search{"tarn"}, Searches("tarn")}, {FoundText{3}, Says("1 of 3")}, {CountedMatches{3}, Says("1 of 3")}};

// With three matches the position runs 1, 2, 3, 1 going forward, then 3, 2 going back. It changes
// at FoundText, not at the step that asked for it.
TEST(FindCount, ASearchCountsItsMatchesAndStepsWrapAroundAtBothEnds) {
  // The 1 in a step's FoundText is not a new total: the count still says "of 3" after it. A total
  // of kMostCounted + 1 means there are more than were counted, so it reads "more than 1000" while
  // the position still moves from 1 to 2. With a single match, a step back wraps onto the same
  // one.
  Tell({
      {"forward past the last, back past the first", kThreeFound + Steps{{Forward(), Next("1 of 3")},
                                                                         {FoundText{1}, Says("2 of 3")},
                                                                         {Forward(), Next("2 of 3")},
                                                                         {FoundText{1}, Says("3 of 3")},
                                                                         {Forward(), Next("3 of 3")},
                                                                         {FoundText{1}, Says("1 of 3")},
                                                                         {Backward(), Previous("1 of 3")},
                                                                         {FoundText{1}, Says("3 of 3")},
                                                                         {Backward(), Previous("3 of 3")},
                                                                         {FoundText{1}, Says("2 of 3")}}},
      {"one match", Steps{{Search{"tarn"}, Searches("tarn")},
                          {FoundText{1}, Says("1 of 1")},
                          {CountedMatches{1}, Says("1 of 1")},
                          {Backward(), Previous("1 of 1")},
                          {FoundText{1}, Says("1 of 1")}}},
      {"past what is counted", Steps{{Search{"e"}, Searches("e")},
                                     {FoundText{kMostCounted + 1}, Says("1 of more than 1000")},
                                     {CountedMatches{kMostCounted + 1}, Says("1 of more than 1000")},
                                     {Forward("e"), Next("1 of more than 1000")},
                                     {FoundText{1}, Says("2 of more than 1000")}}},
      {"no match", Steps{{Search{"zebra"}, Searches("zebra")},
                         {FailedToFindText{}, Says("No matches")},
                         {CountedMatches{0}, Says("No matches")}}},
      {"the field emptied", kThreeFound + Steps{{Search{""}, {{EndSearch{}}, ""}}, {Forward(""), Says("")}}},
      {"nothing typed", Steps{{Forward(""), Says("")}, {Backward(""), Says("")}}},
  });
}

// A search makes two calls, Find and CountMatches, and both answers carry a number. The one from
// CountMatches wins whichever comes first.
TEST(FindCount, TheCountTakesWhicheverOfTheEnginesTwoAnswersComesAndTheCountedOneLast) {
  // In the second story the count of 3 arrives first and shows nothing, as no match is current
  // yet; the 7 that follows does not replace it. In the third, the position is 3 when the total
  // drops to 2, so it is pulled back to 2 and reads "2 of 2". A total of zero takes away even a
  // match already shown.
  Tell({
      // The answer to the search carries a count: no "No matches" while the count is on its way.
      {"the count after the match", kThreeFound},
      {"the count before the match",
       Steps{{Search{"tarn"}, Searches("tarn")}, {CountedMatches{3}, Says("")}, {FoundText{7}, Says("1 of 3")}}},
      {"the count after steps: the current match stays within it", Steps{{Search{"tarn"}, Searches("tarn")},
                                                                         {FoundText{3}, Says("1 of 3")},
                                                                         {Backward(), Previous("1 of 3")},
                                                                         {FoundText{1}, Says("3 of 3")},
                                                                         {CountedMatches{2}, Says("2 of 2")}}},
      {"a count of none after a match", Steps{{Search{"tarn"}, Searches("tarn")},
                                              {FoundText{1}, Says("1 of 1")},
                                              {CountedMatches{0}, Says("No matches")}}},
  });
}

// As answers do not name their search, they can only be told apart by their order: as many must be
// passed over as there were calls still open when the new search began.
TEST(FindCount, AnswersToEarlierCallsCountForNothingOnceANewSearchIsOnItsWay) {
  // In the first story "ta" leaves a find and a count open, so the first answer of each sort, both
  // 5, is dropped and the 3s belong to "tarn". In the third, two steps are open: the match and the
  // failure that come first are theirs, and the third answer is the search's. With nothing asked,
  // an answer changes nothing.
  Tell({
      {"a search typed over", Steps{{Search{"ta"}, Searches("ta")},
                                    {Search{"tarn"}, Searches("tarn")},
                                    {FoundText{5}, Says("")},
                                    {CountedMatches{5}, Says("")},
                                    {FoundText{3}, Says("1 of 3")},
                                    {CountedMatches{3}, Says("1 of 3")}}},
      {"a failed search typed over", Steps{{Search{"tarx"}, Searches("tarx")},
                                           {Search{"tarn"}, Searches("tarn")},
                                           {FailedToFindText{}, Says("")},
                                           {CountedMatches{0}, Says("")},
                                           {FoundText{3}, Says("1 of 3")}}},
      {"steps of the search before", kThreeFound + Steps{{Forward(), Next("1 of 3")},
                                                         {Forward(), Next("1 of 3")},
                                                         {Search{"tarn"}, Searches("tarn")},
                                                         {FoundText{1}, Says("")},
                                                         {FailedToFindText{}, Says("")},
                                                         {FoundText{3}, Says("1 of 3")},
                                                         {CountedMatches{3}, Says("1 of 3")}}},
      {"an answer to nothing asked", Steps{{FoundText{3}, Says("")}, {CountedMatches{3}, Says("")}}},
  });
}

// A step goes to the engine at once, even while earlier ones are open; the position then moves by
// one for each answer, in the direction that step was given.
TEST(FindCount, StepsGivenBeforeTheirAnswersCountOneByOneInOrder) {
  // In the first story the first FoundText answers the search and gives 1 of 3, and the next two
  // answer the waiting steps and give 2 and 3. Two steps back from 1 give 3, then 2. After a step
  // that failed, the total of 3 is kept but the position is lost, so the next match found counts
  // as the first.
  Tell({
      {"given before the search was answered", Steps{{Search{"tarn"}, Searches("tarn")},
                                                     {Forward(), Next("")},
                                                     {Forward(), Next("")},
                                                     {FoundText{3}, Says("1 of 3")},
                                                     {CountedMatches{3}, Says("1 of 3")},
                                                     {FoundText{1}, Says("2 of 3")},
                                                     {FoundText{1}, Says("3 of 3")}}},
      {"given faster than answered", kThreeFound + Steps{{Backward(), Previous("1 of 3")},
                                                         {Backward(), Previous("1 of 3")},
                                                         {FoundText{1}, Says("3 of 3")},
                                                         {FoundText{1}, Says("2 of 3")}}},
      // The page changed under the search: stepping on finds the first again.
      {"a step that found nothing", kThreeFound + Steps{{Forward(), Next("1 of 3")},
                                                        {FailedToFindText{}, Says("No matches")},
                                                        {Forward(), Next("No matches")},
                                                        {FoundText{1}, Says("1 of 3")}}},
  });
}

// Stepping makes sense only within a search for the text now in the field. Otherwise the step
// becomes a full search from the top, and its direction is dropped: the step back below gets the
// same calls as a step forward would.
TEST(FindCount, AStepSearchesAgainWhereTheFieldIsNotWhatWasSearchedOrNothingWasFound) {
  // In the third story the search itself failed, so stepping looks again, and the page may by then
  // hold the text: 1 of 2. That differs from a failed step after a good search, which is followed
  // by a plain FindNext. The last story shows that an open search is not started twice: its text
  // matches the field, so the step is passed on.
  Tell({
      {"typed, not yet searched", kThreeFound + Steps{{Forward("tarns"), Searches("tarns")}}},
      {"typed into an empty field", Steps{{Search{""}, {{EndSearch{}}, ""}}, {Backward("tarn"), Searches("tarn")}}},
      {"nothing found in the page as it was", Steps{{Search{"tarn"}, Searches("tarn")},
                                                    {FailedToFindText{}, Says("No matches")},
                                                    {CountedMatches{0}, Says("No matches")},
                                                    {Forward(), Searches("tarn")},
                                                    {FoundText{2}, Says("1 of 2")}}},
      {"still searching: a step", Steps{{Search{"tarn"}, Searches("tarn")}, {Forward(), Next("")}}},
  });
}

// A page whose script holds its process answers no call until the process is ended, and then
// answers each as finding nothing, the count first (as FindAndZoom.
// ASearchLeftOnAStuckPageLeavesTheNextPageCounted measures).
TEST(FindCount, TheAnswersOfAProcessEndedCountForNothingOnTheNextPage) {
  // In the first story the late answers still belong to the latest search, so they show "No
  // matches" until the new search clears it. In the second, the new search is already open when
  // they come: the zero and the failure are charged to the old one and the count stays blank.
  // Taken for the new search, they would say "No matches" on a page that has three.
  Tell({
      {"searched on the next page", Steps{{Search{"tarn"}, Searches("tarn")},
                                          {CountedMatches{0}, Says("")},
                                          {FailedToFindText{}, Says("No matches")},
                                          {Search{"tarn"}, Searches("tarn")},
                                          {FoundText{3}, Says("1 of 3")},
                                          {CountedMatches{3}, Says("1 of 3")}}},
      {"searched on the next page before the answers came", Steps{{Search{"tarn"}, Searches("tarn")},
                                                                  {Search{"tarn"}, Searches("tarn")},
                                                                  {CountedMatches{0}, Says("")},
                                                                  {FailedToFindText{}, Says("")},
                                                                  {FoundText{3}, Says("1 of 3")},
                                                                  {CountedMatches{3}, Says("1 of 3")}}},
  });
}

}  // namespace
