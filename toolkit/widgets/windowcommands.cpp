#include "toolkit/widgets/windowcommands.h"

#include <optional>

#include "toolkit/core/dryrun.h"
#include "toolkit/widgets/controls.h"
#include "toolkit/widgets/dialogs.h"
#include "toolkit/widgets/menus.h"
#include "toolkit/widgets/stdctrls.h"

namespace tk {
namespace {

static_assert(keysym::l == GDK_KEY_l && keysym::d == GDK_KEY_d && keysym::p == GDK_KEY_p && keysym::q == GDK_KEY_q &&
              keysym::r == GDK_KEY_r && keysym::w == GDK_KEY_w && keysym::Escape == GDK_KEY_Escape &&
              keysym::Home == GDK_KEY_Home && keysym::Left == GDK_KEY_Left && keysym::Right == GDK_KEY_Right &&
              keysym::KP_Home == GDK_KEY_KP_Home && keysym::KP_Left == GDK_KEY_KP_Left &&
              keysym::KP_Right == GDK_KEY_KP_Right && keysym::F5 == GDK_KEY_F5 && keysym::F6 == GDK_KEY_F6);

// Message boxes asked for in a dry run are noted, never shown.
class NotingDialogs : public IFMXDialogService {
 public:
  DialogButton MessageDialog(const UString&, DialogType, DialogButtons, int) override {
    NotedInDryRun(Act::Message, nullptr);
    return mbCancel;
  }
};

Modifiers ModifiersOf(guint state) {
  state &= gtk_accelerator_get_default_mod_mask();  // not Caps Lock, not Num Lock
  Modifiers modifiers;
  if (state & GDK_SHIFT_MASK) modifiers.Include(Modifier::Shift);
  if (state & GDK_CONTROL_MASK) modifiers.Include(Modifier::Ctrl);
  if (state & GDK_MOD1_MASK) modifiers.Include(Modifier::Alt);
  if (state & ~(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)) modifiers.Include(Modifier::Other);
  return modifiers;
}

// The Latin letter the key has in another layout of the keyboard (for Ctrl+L on a Cyrillic or
// Greek layout, say), or 0.
guint LatinKeyvalOf(const GdkEventKey& key) {
  GOutPtr<GdkKeymapKey> entries;
  GOutPtr<guint> keyvals;
  gint count = 0;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(key.window));
  if (!gdk_keymap_get_entries_for_keycode(keymap, key.hardware_keycode, entries.out(), keyvals.out(), &count)) return 0;
  for (gint i = 0; i < count; ++i) {
    const guint lower = gdk_keyval_to_lower(keyvals.get()[i]);
    if (entries.get()[i].level == 0 && lower >= GDK_KEY_a && lower <= GDK_KEY_z) return lower;
  }
  return 0;
}

std::optional<WindowCommand> CommandOf(const GdkEventKey& key) {
  const Modifiers modifiers = ModifiersOf(key.state);
  const guint keyval = gdk_keyval_to_lower(key.keyval);
  if (auto command = CommandOfKey(keyval, modifiers)) return command;
  // A letter of another script: the key's Latin letter, as other programs' shortcuts do.
  if (gdk_keyval_to_unicode(keyval) > 0x7F && key.window)
    if (const guint latin = LatinKeyvalOf(key)) return CommandOfKey(latin, modifiers);
  return std::nullopt;
}

template <class F>
void ForEachDescendant(Component& root, F&& visit) {
  for (Component* child : root.Children()) {
    visit(*child);
    ForEachDescendant(*child, visit);
  }
}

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
    run.Clear();
  }
}

}  // namespace

bool WindowCommands::KeyPressed(const GdkEventKey& key) {
  const std::optional<WindowCommand> command = CommandOf(key);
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
  NotingDialogs dialogs;
  const ScopedOverride<IFMXDialogService*> no_boxes(DialogServiceSlot(), &dialogs);
  DryRun run;
  auto bind = [&](WindowCommand command, Component& component) {
    if (bound_to_.emplace(command, &component).second && command == WindowCommand::Stop)
      stop_target_ = run.StopTarget();
  };
  ForEachDescendant(form_, [&](Component& component) {
    if (auto* button = dynamic_cast<TButton*>(&component); button && button->OnClick) {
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
  const auto* control = dynamic_cast<const Control*>(stop_target_);
  return control && control->Stoppable();
}

bool WindowCommands::Print() {
  if (printing_) return true;
  printing_ = true;
  // The print box is modal: it runs once the key's event is over.
  prints_.Post([this] {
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
