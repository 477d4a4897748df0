#include "toolkit/core/findcount.h"

#include <algorithm>
#include <utility>

namespace tk::findcount {

Answer Machine::Feed(Event event) {
  std::vector<Action> actions = std::visit([this](const auto& e) { return On(e); }, event);
  return {std::move(actions), Count()};
}

std::string Machine::Count() const {
  const auto* found = std::get_if<Found>(&stage_);
  if (!found) return "";  // nothing to find, or the engine is yet to answer
  if (found->matches == 0 || found->current == 0) return "No matches";
  const std::string of =
      found->matches > kMostCounted ? "more than " + std::to_string(kMostCounted) : std::to_string(found->matches);
  return std::to_string(found->current) + " of " + of;
}

std::vector<Action> Machine::On(const Search& command) {
  if (command.text.empty()) {
    stage_ = Cleared{};
    return {EndSearch{}};
  }
  stage_ = Searching{command.text};
  calls_.push_back(Call::Search);
  ++counts_;
  return {StartFromTheTop{}, Find{command.text}, CountMatches{command.text}};
}

std::vector<Action> Machine::On(const Step& command) {
  // Typed but not yet searched (the field waits for a pause in the typing), or nothing found
  // in the page as it was: search now instead.
  const auto* found = std::get_if<Found>(&stage_);
  const auto* searching = std::get_if<Searching>(&stage_);
  const std::string& text = found ? found->text : searching ? searching->text : "";
  if (command.field != text || (found && found->matches == 0)) return On(Search{command.field});
  if (text.empty()) return {};
  calls_.push_back(command.forward ? Call::Forward : Call::Backward);
  if (command.forward) return {FindNext{}};
  return {FindPrevious{}};
}

std::vector<Action> Machine::On(const FoundText& event) {
  Call call;
  if (!Answered(call)) return {};
  if (auto* searching = std::get_if<Searching>(&stage_); searching && IsLatestSearch(call)) {
    // The count asked for may come after this answer, which carries one: no "No matches" for
    // a moment.
    stage_ = Found{std::move(searching->text), searching->counted ? searching->matches : event.matches, 1};
    return {};
  }
  // A step of the search shown; steps of an earlier search were taken from where it was.
  auto* found = std::get_if<Found>(&stage_);
  if (!found || call == Call::Search) return {};
  const unsigned matches = std::max(found->matches, 1u);
  if (call == Call::Forward) found->current = found->current % matches + 1;
  if (call == Call::Backward) found->current = found->current > 1 ? found->current - 1 : matches;
  return {};
}

std::vector<Action> Machine::On(const FailedToFindText&) {
  Call call;
  if (!Answered(call)) return {};
  if (auto* searching = std::get_if<Searching>(&stage_); searching && IsLatestSearch(call)) {
    stage_ = Found{std::move(searching->text), searching->matches, 0};
  } else if (auto* found = std::get_if<Found>(&stage_); found && call != Call::Search) {
    found->current = 0;  // the page changed under the search
  }
  return {};
}

std::vector<Action> Machine::On(const CountedMatches& event) {
  if (counts_ == 0 || --counts_ > 0) return {};  // the count of an earlier search
  if (auto* searching = std::get_if<Searching>(&stage_)) {
    searching->counted = true;
    searching->matches = event.matches;
  } else if (auto* found = std::get_if<Found>(&stage_)) {
    found->matches = event.matches;
    found->current = std::min(found->current, event.matches);
  }
  return {};
}

bool Machine::Answered(Call& call) {
  if (calls_.empty()) return false;  // nothing of ours: not an answer to the bar
  call = calls_.front();
  calls_.pop_front();
  return true;
}

bool Machine::IsLatestSearch(Call call) const {
  return call == Call::Search && std::find(calls_.begin(), calls_.end(), Call::Search) == calls_.end();
}

}  // namespace tk::findcount
