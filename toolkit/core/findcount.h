// The find bar's count of matches as one state machine. The engine counts the matches of a
// search and finds them one at a time, but its answers name neither the search nor the step
// they answer, and say nothing of which match is current: the machine keeps the calls it has
// made in the order the engine answers them (it answers every one, even those to a process
// that has ended), and counts the current match itself. It is fed the user's searches and steps
// and the engine's answers, and answers with the calls to make and the count to show ("2 of 5",
// "No matches", nothing while the field is empty or the engine is yet to answer). It knows
// neither GTK nor WebKit: the find bar turns signals into events and actions into calls.
#pragma once

#include <deque>
#include <string>
#include <variant>
#include <vector>

namespace tk::findcount {

// Counting stops here: past it the count says "more than".
inline constexpr unsigned kMostCounted = 1000;

// ---- The stages: one at a time, each with its own data ----

// Nothing to find: the field is empty.
struct Cleared {};
// The engine was asked to find text and has not answered yet. counted: its count has come first
// (0 while it has not: the answer to the search carries one too).
struct Searching {
  std::string text;
  bool counted = false;
  unsigned matches = 0;
};
// The engine has answered the search for text: matches in the page, and the current one from 1
// (0: none is, as after a step that found nothing).
struct Found {
  std::string text;
  unsigned matches = 0;
  unsigned current = 0;
};

using Stage = std::variant<Cleared, Searching, Found>;

// ---- Events: the user's commands ----

// The text to find has changed, or is to be found again from the top (the bar opened, a new
// page shown).
struct Search {
  std::string text;
};
// To the next or the previous match, wrapping around. field: what the field holds now, which
// it searches for only after a pause in the typing.
struct Step {
  bool forward = true;
  std::string field;
};

// ---- Events: what the engine reports ----

// It found a match: of a search, with the matches it counted; of a step, with 1.
struct FoundText {
  unsigned matches = 0;
};
struct FailedToFindText {};
struct CountedMatches {
  unsigned matches = 0;
};

using Event = std::variant<Search, Step, FoundText, FailedToFindText, CountedMatches>;

// ---- Actions: what the machine asks of the engine, in order ----

// Takes the page's selection away: the engine searches on from it, and "1 of" holds only for a
// search from the top.
struct StartFromTheTop {
  bool operator==(const StartFromTheTop&) const = default;
};
struct Find {
  std::string text;
  bool operator==(const Find&) const = default;
};
struct CountMatches {
  std::string text;
  bool operator==(const CountMatches&) const = default;
};
struct FindNext {
  bool operator==(const FindNext&) const = default;
};
struct FindPrevious {
  bool operator==(const FindPrevious&) const = default;
};
// Nothing to find: the highlighting goes.
struct EndSearch {
  bool operator==(const EndSearch&) const = default;
};

using Action = std::variant<StartFromTheTop, Find, CountMatches, FindNext, FindPrevious, EndSearch>;

struct Answer {
  std::vector<Action> actions;
  std::string count;  // what the count says after the event
  bool operator==(const Answer&) const = default;
};

class Machine {
 public:
  Answer Feed(Event event);

 private:
  // The engine's calls on their way, in the order it answers them.
  enum class Call { Search, Forward, Backward };

  std::vector<Action> On(const Search& command);
  std::vector<Action> On(const Step& command);
  std::vector<Action> On(const FoundText& event);
  std::vector<Action> On(const FailedToFindText&);
  std::vector<Action> On(const CountedMatches& event);

  // Takes the answer to the oldest call on its way: false if none is.
  bool Answered(Call& call);
  std::string Count() const;
  // The call answered was the latest search (older ones were left behind by newer ones).
  bool IsLatestSearch(Call call) const;

  Stage stage_ = Cleared{};
  std::deque<Call> calls_;  // search and step calls not answered yet
  int counts_ = 0;          // count calls not answered yet
};

}  // namespace tk::findcount
