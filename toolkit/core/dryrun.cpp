/*
 * Records what a handler would do, then reads the record back. Constructing a DryRun makes it the
 * active one and destroying it restores the outer one, so nested runs must end innermost first.
 * Meanwhile NotedInDryRun files orders with the active run, and DryRunText hands out markers in
 * place of field text. The queries answer only for a record of exactly one act.
 */
#include "toolkit/core/dryrun.h"

#include <algorithm>
#include <string>

namespace tk {
namespace {

DryRun* active = nullptr;  // the innermost dry run; the layer runs on one thread

// A marker is a number between two noncharacters: no address typed or given by a program has
// one, and a handler may put it anywhere in an address it makes ("https://" in front of it).
constexpr char16_t kMarkerStart = u'\uFDD0', kMarkerEnd = u'\uFDD1';

UString MarkerNumbered(std::size_t number) {
  UString marker(1, kMarkerStart);
  for (char digit : std::to_string(number)) marker += static_cast<char16_t>(digit);
  // The end mark closes the digits, so a search for field 1 does not match inside the marker of
  // field 12.
  return marker + kMarkerEnd;
}

bool HoldsMarker(const UString& text) { return text.find(kMarkerStart) != UString::npos; }

}  // namespace

DryRun::DryRun() : outer_(active) { active = this; }

DryRun::~DryRun() { active = outer_; }

UString DryRun::MarkerOf(const Component& field) {
  auto found = std::find(fields_.begin(), fields_.end(), &field);
  // For a new field this equals fields_.size(), the index push_back then gives it: the third field
  // read gets 2, and keeps it on later reads.
  const auto number = static_cast<std::size_t>(found - fields_.begin());
  if (found == fields_.end()) fields_.push_back(&field);
  return MarkerNumbered(number);
}

std::optional<NotedAct> DryRun::OnlyAct() const {
  if (noted_.size() != 1) return std::nullopt;
  return noted_.front();
}

std::optional<WindowCommand> DryRun::ClickStandsFor() const {
  const std::optional<NotedAct> only = OnlyAct();
  if (!only) return std::nullopt;
  switch (only->act) {
    case Act::GoBack:
      return WindowCommand::Back;
    case Act::GoForward:
      return WindowCommand::Forward;
    case Act::Reload:
      return WindowCommand::Reload;
    case Act::Stop:
      return WindowCommand::Stop;
    case Act::Close:
    case Act::Terminate:
      return WindowCommand::Exit;
    case Act::Navigate:
      if (!HoldsMarker(only->argument)) return WindowCommand::Home;
      break;
    default:
      break;
  }
  return std::nullopt;
}

bool DryRun::EnterNavigatesTo(const Component& field) const {
  const std::optional<NotedAct> only = OnlyAct();
  if (!only || only->act != Act::Navigate) return false;
  // Looks the field up without adding it: one whose text this run never read cannot have shaped
  // the address.
  const auto found = std::find(fields_.begin(), fields_.end(), &field);
  if (found == fields_.end()) return false;
  const UString marker = MarkerNumbered(static_cast<std::size_t>(found - fields_.begin()));
  return only->argument.find(marker) != UString::npos;
}

const Component* DryRun::StopTarget() const {
  const std::optional<NotedAct> only = OnlyAct();
  return only && only->act == Act::Stop ? only->target : nullptr;
}

bool NotedInDryRun(const Order& order) {
  if (!active) return false;
  // The order holds only a view of its argument; the copy lets the note outlive the caller's text.
  active->Note({order.act, order.target, UString(order.argument)});
  return true;
}

std::optional<UString> DryRunText(const Component& field) {
  if (!active) return std::nullopt;
  return active->MarkerOf(field);
}

}  // namespace tk
