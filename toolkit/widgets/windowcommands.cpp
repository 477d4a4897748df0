/*
 * Turns a decoded keystroke into a command and runs it on the component of the form that is bound
 * to it. Bindings come from rehearsing the form's handlers under a DryRun; they are kept, and all
 * rebuilt once the component a command is bound to has left the form. Print bypasses the bindings,
 * and Stop also needs a control that can be stopped at that moment.
 */
#include "toolkit/widgets/windowcommands.h"

#include <optional>

#include "toolkit/core/dryrun.h"
#include "toolkit/widgets/controls.h"
#include "toolkit/widgets/menus.h"
#include "toolkit/widgets/stdctrls.h"

namespace tk {
namespace {

// Depth first, each parent before its children; root itself is not visited.
template <class F>
void ForEachDescendant(Component& root, F&& visit) {
  for (Component* child : root.Children()) {
    visit(*child);
    ForEachDescendant(*child, visit);
  }
}

// Compares addresses without dereferencing wanted, so it may be asked about a component already
// destroyed.
bool Holds(Component& root, const Component* wanted) {
  bool found = false;
  ForEachDescendant(root, [&](Component& c) { found = found || &c == wanted; });
  return found;
}

// Runs a handler in the dry run; one that fails does nothing that counts.
template <class F>
void Rehearse(DryRun& run, F&& handler) {
  run.Clear();
  try {
    handler();
  } catch (...) {
    // Drops what the handler recorded before it threw, so half a run binds nothing.
    run.Clear();
  }
}

}  // namespace

bool WindowCommands::KeyPressed(const Keystroke& key) {
  const std::optional<WindowCommand> command = CommandOfKey(key);
  return command && Run(*command);
}

bool WindowCommands::Run(WindowCommand command) {
  if (command == WindowCommand::Print) return Print();
  Component* target = Bound(command);
  if (!target || (command == WindowCommand::Stop && !StopHasWork())) return false;
  if (auto* field = dynamic_cast<TEdit*>(target)) {
    field->SetFocus();
    field->SelectAll();
  } else if (auto* button = dynamic_cast<TButton*>(target)) {
    button->Click();
  } else if (auto* item = dynamic_cast<TMenuItem*>(target)) {
    item->Click();
  }
  return true;
}

Component* WindowCommands::Bound(WindowCommand command) {
  // Components may come and go after the first look: one gone means looking again.
  auto found = bound_to_.find(command);
  if (!bound_ || (found != bound_to_.end() && !Holds(form_, found->second))) {
    Bind();
    found = bound_to_.find(command);
  }
  return found == bound_to_.end() ? nullptr : found->second;
}

void WindowCommands::Bind() {
  bound_ = true;
  bound_to_.clear();
  stop_target_ = nullptr;
  DryRun run;
  auto bind = [&](WindowCommand command, Component& component) {
    // emplace keeps the first component found: of two buttons that go back, the earlier in tree
    // order wins. The stop target is read only for that winner, before the next rehearsal clears
    // the run.
    if (bound_to_.emplace(command, &component).second && command == WindowCommand::Stop)
      stop_target_ = run.StopTarget();
  };
  ForEachDescendant(form_, [&](Component& component) {
    if (auto* button = dynamic_cast<TButton*>(&component); button && button->OnClick) {
      // Calls the handler directly, as Click() would defer it to the event loop, after the dry run
      // has ended.
      Rehearse(run, [&] { button->OnClick(button); });
      if (auto command = run.ClickStandsFor()) bind(*command, *button);
    } else if (auto* item = dynamic_cast<TMenuItem*>(&component); item && item->OnClick) {
      Rehearse(run, [&] { item->OnClick(item); });
      if (auto command = run.ClickStandsFor()) bind(*command, *item);
    } else if (auto* field = dynamic_cast<TEdit*>(&component); field && field->OnKeyDown) {
      Rehearse(run, [&] {
        std::uint16_t key = keys::Return;
        char16_t key_char = 0;
        field->OnKeyDown(field, key, key_char, {});
      });
      if (run.EnterNavigatesTo(*field)) bind(WindowCommand::FocusAddress, *field);
    }
  });
}

bool WindowCommands::StopHasWork() const {
  // The control may have gone since the dry run named it.
  if (!stop_target_ || !Holds(form_, stop_target_)) return false;
  // Safe only after Holds, because dynamic_cast reads the object.
  const auto* control = dynamic_cast<const Control*>(stop_target_);
  return control && control->Stoppable();
}

bool WindowCommands::Print() {
  // Also covers a print still waiting in the event loop.
  if (printing_) return true;
  printing_ = true;
  // The print box is modal: it runs once the key's event is over.
  prints_.Post([this] {
    // Resets the flag on the early return and on an exception too.
    struct Done {
      bool& printing;
      ~Done() { printing = false; }
    } done{printing_};
    for (Component* child : form_.Children())
      if (auto* control = dynamic_cast<Control*>(child); control && control->Print()) return;
  });
  return true;
}

}  // namespace tk
