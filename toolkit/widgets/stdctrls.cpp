/*
 * Wraps GTK's button and text entry as controls, and translates GTK key presses into key codes and
 * characters. A button's click, from the user or from code, is posted and its handler runs later;
 * a key press in the edit field is handled at once, because what the handler does to the key
 * decides whether the entry still gets it. ReadProperty and FindEvent match the names a class adds
 * and leave the rest to Control.
 */
#include "toolkit/widgets/stdctrls.h"

#include "toolkit/core/classes.h"
#include "toolkit/core/dryrun.h"
#include "toolkit/core/properties.h"
#include "toolkit/widgets/dialogowner.h"
#include "toolkit/widgets/keyevents.h"

namespace tk {
namespace {

// Evaluated for its side effect during static initialisation. Because of the &&, TEdit is
// registered only if registering TButton returned true.
[[maybe_unused]] const bool kRegistered = RegisterComponentClass<TButton>() && RegisterComponentClass<TEdit>();

}  // namespace

TButton::TButton(Component* owner) : Control(owner, gtk_button_new()) {
  Connect<&TButton::Clicked>(Widget(), "clicked", this);
}

UString TButton::Text() const {
  GtkWidget* widget = Widget();
  const char* label = widget ? gtk_button_get_label(GTK_BUTTON(widget)) : nullptr;
  return label ? FromUtf8(label) : UString();
}

void TButton::SetText(const UString& text) {
  if (GtkWidget* widget = Widget()) gtk_button_set_label(GTK_BUTTON(widget), ToUtf8(text).c_str());
}

// A click from code passes through Gate, while GTK's "clicked" signal calls Clicked directly.
void TButton::Click() {
  Gate({Act::Click, this}, [&] { Clicked(); });
}

void TButton::Clicked() {
  clicks_.Post([this] {
    HandleEventOf(Widget(), [this] {
      if (OnClick) OnClick(this);
    });
  });
}

bool TButton::ReadProperty(std::string_view name, const PropertyValue& value) {
  if (name != "Text") return Control::ReadProperty(name, value);
  SetText(AsText(value));
  return true;
}

std::optional<EventField> TButton::FindEvent(std::string_view name) {
  if (name == "OnClick") return &OnClick;
  return Control::FindEvent(name);
}

// Single keys are looked up in the switch; digits, letters and function keys follow as runs of
// consecutive keyvals, mapped by their offset from the first of the run. Left and right Shift,
// Control and Alt give the same code. 0 means that the key has no code here.
std::uint16_t KeyCodeOf(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      return keys::Return;
    case GDK_KEY_BackSpace:
      return keys::Back;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
      return keys::Tab;
    case GDK_KEY_Escape:
      return keys::Escape;
    case GDK_KEY_space:
      return keys::Space;
    case GDK_KEY_Page_Up:
      return keys::Prior;
    case GDK_KEY_Page_Down:
      return keys::Next;
    case GDK_KEY_End:
      return keys::End;
    case GDK_KEY_Home:
      return keys::Home;
    case GDK_KEY_Left:
      return keys::Left;
    case GDK_KEY_Up:
      return keys::Up;
    case GDK_KEY_Right:
      return keys::Right;
    case GDK_KEY_Down:
      return keys::Down;
    case GDK_KEY_Insert:
      return keys::Insert;
    case GDK_KEY_Delete:
      return keys::Delete;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
      return keys::Shift;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
      return keys::Control;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
      return keys::Menu;
    default:
      break;
  }
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<std::uint16_t>('0' + (keyval - GDK_KEY_0));
  // Both cases of a letter give the capital's code: GDK_KEY_c is 2 past GDK_KEY_a, so the result
  // is 'A' + 2 = 67, the same as for GDK_KEY_C.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<std::uint16_t>('A' + (keyval - GDK_KEY_a));
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<std::uint16_t>('A' + (keyval - GDK_KEY_A));
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
    return static_cast<std::uint16_t>(keys::Numpad0 + (keyval - GDK_KEY_KP_0));
  // F5 is 4 past F1, so it gives keys::F1 + 4.
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24)
    return static_cast<std::uint16_t>(keys::F1 + (keyval - GDK_KEY_F1));
  return 0;
}

// Returns 0 for a key without a character, and for a character above 0xFFFF, which does not fit in
// a single char16_t.
char16_t KeyCharOf(guint keyval) {
  const gunichar c = gdk_keyval_to_unicode(keyval);
  // Control characters (Enter, Tab, Escape...) are keys, not characters.
  if (c < 0x20 || c == 0x7F || c > 0xFFFF) return 0;
  return static_cast<char16_t>(c);
}

TEdit::TEdit(Component* owner) : Control(owner, gtk_entry_new()) {
  Connect<&TEdit::KeyPressed>(Widget(), "key-press-event", this);
}

UString TEdit::Text() const {
  // A marker from DryRunText takes precedence over what the entry holds.
  if (std::optional<UString> marker = DryRunText(*this)) return *marker;
  GtkWidget* widget = Widget();
  return widget ? FromUtf8(gtk_entry_get_text(GTK_ENTRY(widget))) : UString();
}

// Text read from a form description comes this way too, through ReadProperty, so it also passes
// through Gate.
void TEdit::SetText(const UString& text) {
  Gate({Act::SetText, this, text}, [&] {
    if (GtkWidget* widget = Widget()) gtk_entry_set_text(GTK_ENTRY(widget), ToUtf8(text).c_str());
  });
}

void TEdit::SelectAll() {
  Gate({Act::SelectAll, this}, [&] {
    // An end of -1 stands for the end of the text.
    if (GtkWidget* widget = Widget()) gtk_editable_select_region(GTK_EDITABLE(widget), 0, -1);
  });
}

UString TEdit::TextPrompt() const {
  GtkWidget* widget = Widget();
  const char* prompt = widget ? gtk_entry_get_placeholder_text(GTK_ENTRY(widget)) : nullptr;
  return prompt ? FromUtf8(prompt) : UString();
}

void TEdit::SetTextPrompt(const UString& prompt) {
  if (GtkWidget* widget = Widget()) gtk_entry_set_placeholder_text(GTK_ENTRY(widget), ToUtf8(prompt).c_str());
}

// Returns TRUE to keep the key from the entry, which takes a handler that sets both key and
// key_char to 0. For the A key they start as 65 and 'a': clearing key alone leaves the character,
// and the entry still gets the press. Enter has no character, so there clearing key is enough.
gboolean TEdit::KeyPressed(GdkEventKey* event) {
  if (!OnKeyDown) return FALSE;
  std::uint16_t key = KeyCodeOf(event->keyval);
  // The character comes from the keyval alone, so Ctrl+A still gives 'a', with Ctrl reported in
  // shift.
  char16_t key_char = KeyCharOf(event->keyval);
  // Noted before the handler runs: a key with neither code nor character starts with both at 0,
  // and would otherwise look as if the handler had consumed it.
  const bool was_key = key != 0 || key_char != 0;
  const Modifiers modifiers = KeystrokeOf(*event).modifiers;
  ShiftState shift;
  if (modifiers.Contains(Modifier::Shift)) shift.Include(ShiftKey::Shift);
  if (modifiers.Contains(Modifier::Ctrl)) shift.Include(ShiftKey::Ctrl);
  if (modifiers.Contains(Modifier::Alt)) shift.Include(ShiftKey::Alt);
  // A handler that failed has not decided what becomes of the key: the field gets it.
  if (!HandleEventOf(Widget(), [&] { OnKeyDown(this, key, key_char, shift); })) return FALSE;
  return was_key && key == 0 && key_char == 0;
}

bool TEdit::ReadProperty(std::string_view name, const PropertyValue& value) {
  if (name == "Text") {
    SetText(AsText(value));
  } else if (name == "TextPrompt") {
    SetTextPrompt(AsText(value));
  } else if (name == "Touch.InteractiveGestures") {
    Touch.InteractiveGestures = AsSet<InteractiveGesture>(value, {{"Zoom", InteractiveGesture::Zoom},
                                                                  {"Pan", InteractiveGesture::Pan},
                                                                  {"Rotate", InteractiveGesture::Rotate},
                                                                  {"TwoFingerTap", InteractiveGesture::TwoFingerTap},
                                                                  {"PressAndTap", InteractiveGesture::PressAndTap},
                                                                  {"LongTap", InteractiveGesture::LongTap},
                                                                  {"DoubleTap", InteractiveGesture::DoubleTap}});
  } else {
    return Control::ReadProperty(name, value);
  }
  return true;
}

std::optional<EventField> TEdit::FindEvent(std::string_view name) {
  if (name == "OnKeyDown") return &OnKeyDown;
  return Control::FindEvent(name);
}

}  // namespace tk
