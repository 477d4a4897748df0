// Standard controls: TButton (a push button) and TEdit (a one-line text field).
#pragma once

#include <cstdint>

#include "toolkit/widgets/controls.h"

namespace tk {

class TButton : public Control {
 public:
  static constexpr std::string_view kClassName = "TButton";
  explicit TButton(Component* owner);
  std::string_view ClassName() const override { return kClassName; }

  UString Text() const;
  void SetText(const UString& text);

  // Raised from the event loop just after the click: whoever clicked (a pointer, a key, an
  // assistive tool's action) gets its answer before the handler runs, so a modal box opened by
  // the handler blocks no one.
  NotifyEvent OnClick;
  // Clicks the button as a user does: OnClick runs from the event loop.
  void Click();

  bool ReadProperty(std::string_view name, const PropertyValue& value) override;
  std::optional<EventField> FindEvent(std::string_view name) override;

 private:
  void Clicked();
  DeferredCalls clicks_;
};

enum class InteractiveGesture { Zoom, Pan, Rotate, TwoFingerTap, PressAndTap, LongTap, DoubleTap };
using InteractiveGestures = Set<InteractiveGesture>;

// Key codes that OnKeyDown reports for keys without a character of their own; letters and
// digits report their upper-case ASCII code. Return, keypad Enter and ISO Enter are all 13.
namespace keys {
constexpr std::uint16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27, Space = 32,
                        Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
                        Insert = 45, Delete = 46, Numpad0 = 96, F1 = 112;
}

// The key code and character that OnKeyDown reports for a GDK key value.
std::uint16_t KeyCodeOf(guint keyval);
char16_t KeyCharOf(guint keyval);

class TEdit : public Control {
 public:
  static constexpr std::string_view kClassName = "TEdit";
  explicit TEdit(Component* owner);
  std::string_view ClassName() const override { return kClassName; }

  UString Text() const;
  void SetText(const UString& text);
  // Selects the whole text.
  void SelectAll();

  // Shown greyed while the field is empty.
  UString TextPrompt() const;
  void SetTextPrompt(const UString& prompt);

  struct TouchSettings {
    tk::InteractiveGestures InteractiveGestures;
  };
  // Kept for the form description; a desktop field takes no touch gestures of its own.
  TouchSettings Touch;

  // Raised before the field handles a key. The handler may change Key and KeyChar; when it sets
  // both to 0 the field does not see the key.
  KeyEvent OnKeyDown;

  bool ReadProperty(std::string_view name, const PropertyValue& value) override;
  std::optional<EventField> FindEvent(std::string_view name) override;

 private:
  gboolean KeyPressed(GdkEventKey* event);
};

}  // namespace tk
