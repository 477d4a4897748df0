// The one way in for every command of the layer, and the dry run that watches it, to find out
// what an event handler does without doing it.
//
// Every command (a web view's navigation, stop, reload, markup, script, print and zoom, a form's
// Close and Show, the application's Terminate, a message box, a field's text set, a click, the
// focus) passes through Gate, which carries it out; while a DryRun lives it is noted instead,
// and a field's text reads as a marker that names the field. A handler that performs exactly one
// command stands for that command: the window's command keys run the handler that stands for
// theirs, so a key and its button cannot drift apart. A new command is one more Act, and a call
// of Gate around its work.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "toolkit/core/commandkeys.h"
#include "toolkit/core/component.h"
#include "toolkit/core/text.h"

namespace tk {

enum class Act {
  Navigate,
  GoBack,
  GoForward,
  Reload,
  Stop,
  LoadMarkup,
  RunScript,
  Print,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  Close,
  Show,
  Terminate,
  Message,
  SetText,
  Click,
  Focus,
  SelectAll,
};
inline constexpr int kActCount = static_cast<int>(Act::SelectAll) + 1;

// A command as the gate sees it.
struct Order {
  Act act;
  const Component* target = nullptr;  // what is asked to act; null for a message box
  std::u16string_view argument = {};  // the address navigated to, the text set; empty for the others
};

// True while a dry run is on: the order has been noted, and must not be carried out. Gate is
// how the layer's commands ask.
bool NotedInDryRun(const Order& order);

// Carries out a command through carry_out, unless a dry run notes it.
template <class F>
void Gate(const Order& order, F&& carry_out) {
  if (!NotedInDryRun(order)) carry_out();
}

// The same for a command with an answer: in a dry run it answers dry_answer.
template <class R, class F>
R Gate(const Order& order, R dry_answer, F&& carry_out) {
  return NotedInDryRun(order) ? dry_answer : carry_out();
}

struct NotedAct {
  Act act;
  const Component* target;
  UString argument;
};

class DryRun {
 public:
  DryRun();
  ~DryRun();
  DryRun(const DryRun&) = delete;
  DryRun& operator=(const DryRun&) = delete;

  const std::vector<NotedAct>& Noted() const { return noted_; }
  // Forgets what was noted, to run the next handler.
  void Clear() { noted_.clear(); }

  // The command a button's or menu item's click handler stands for, given what it did:
  // Navigate to a fixed address is Home (to an address made of a field's text it is Go, which
  // has no key).
  std::optional<WindowCommand> ClickStandsFor() const;
  // Whether a field's Enter handler makes it the address field: it navigates to an address made
  // of its own text.
  bool EnterNavigatesTo(const Component& field) const;
  // The control asked to stop, when the handler stands for Stop; null otherwise.
  const Component* StopTarget() const;

  // Meant for NotedInDryRun and DryRunText.
  void Note(NotedAct act) { noted_.push_back(std::move(act)); }
  UString MarkerOf(const Component& field);

 private:
  std::optional<NotedAct> OnlyAct() const;

  std::vector<NotedAct> noted_;
  std::vector<const Component*> fields_;  // the fields read, by the number in their marker
  DryRun* outer_;
};

// While a dry run is on, the marker that field's text reads as; nothing otherwise.
std::optional<UString> DryRunText(const Component& field);

}  // namespace tk
