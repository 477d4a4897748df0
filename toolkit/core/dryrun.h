// Finding out what an event handler does without doing it. While a DryRun lives, the layer's
// commands (a web view's Navigate, GoBack, GoForward, Reload, Stop, LoadFromStrings and
// EvaluateJavaScript, a form's Close, the application's Terminate, a message box, a field's
// text set) are noted instead of carried out, and a field's text reads as a marker that names
// the field. A handler that performs exactly one command stands for that command: the window's
// command keys run the handler that stands for theirs, so a key and its button cannot drift
// apart.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "toolkit/core/commandkeys.h"
#include "toolkit/core/component.h"
#include "toolkit/core/text.h"

namespace tk {

enum class Act { Navigate, GoBack, GoForward, Reload, Stop, LoadMarkup, RunScript, Close, Terminate, Message, SetText };

struct NotedAct {
  Act act;
  const Component* target;  // what was asked to act
  UString argument;         // the address navigated to; empty for the others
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
  // Navigate to a fixed address is Home (to a field's text it is Go, which has no key).
  std::optional<WindowCommand> ClickStandsFor() const;
  // Whether a field's Enter handler makes it the address field: it navigates to its own text.
  bool EnterNavigatesTo(const Component& field) const;
  // The control asked to stop, when the handler stands for Stop; null otherwise.
  const Component* StopTarget() const;

  // Meant for NotedInDryRun and DryRunText.
  void Note(NotedAct act) { noted_.push_back(std::move(act)); }
  UString MarkerOf(const Component& field);

 private:
  std::optional<NotedAct> OnlyAct() const;
  bool IsMarker(const UString& text) const;

  std::vector<NotedAct> noted_;
  std::vector<const Component*> fields_;  // the fields read, by the number in their marker
  DryRun* outer_;
};

// True while a dry run is on: the act has been noted, and the caller must not carry it out.
bool NotedInDryRun(Act act, const Component* target, std::u16string_view argument = {});
// While a dry run is on, the marker that field's text reads as; nothing otherwise.
std::optional<UString> DryRunText(const Component& field);

}  // namespace tk
