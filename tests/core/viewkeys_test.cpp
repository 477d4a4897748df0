// The web view's own keys as a table: each key with its modifiers and the state of the find bar
// it needs, and the keys that stay the page's or the window's.
#include "toolkit/core/viewkeys.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using tk::FindBarState;
using tk::Keystroke;
using tk::Modifier;
using tk::Modifiers;
using tk::ViewKey;
using tk::ViewKeyOf;
namespace keysym = tk::keysym;

// kCtrlOther holds a modifier beyond Ctrl, Shift and Alt, such as Super, which must keep a
// shortcut from matching.
const Modifiers kNone, kCtrl{Modifier::Ctrl}, kShift{Modifier::Shift}, kCtrlShift{Modifier::Ctrl, Modifier::Shift},
    kCtrlAlt{Modifier::Ctrl, Modifier::Alt}, kCtrlOther{Modifier::Ctrl, Modifier::Other};
// The first flag says that the bar is open, the second that it has the focus.
constexpr FindBarState kClosed{}, kOpen{true, false}, kFocused{true, true};
// Keys of a Cyrillic layout (the keys of F and G, and of the letter у), with their Latin letters.
constexpr std::uint32_t kCyrillicA = 0x6c1, kCyrillicPe = 0x6d0, kCyrillicU = 0x6d5, k1 = 0x31, kT = 0x74;

// The text names the row when it fails. In does, nullopt means that the view leaves the key to the
// page or the window.
struct Case {
  const char* what;
  // A third value, where given, is the Latin letter of the same key; rows for Latin layouts leave
  // it out.
  Keystroke key;
  FindBarState bar;
  std::optional<ViewKey> does;
};

TEST(ViewKeys, FindKeysDependOnTheBar) {
  // The keys differ in what they need from the bar. Ctrl+F works in any state, even with the focus
  // already in the bar. Stepping through matches needs the bar open, and Esc needs it focused, so
  // that a page can use Esc while the bar is merely open. Modifiers must match exactly: Ctrl+Alt+G
  // and Shift+Esc do nothing. On the Cyrillic layout 0x6c1 matches no key itself and its Latin f
  // decides, but still only with Ctrl.
  const Case cases[] = {
      {"Ctrl+F", {keysym::f, kCtrl}, kClosed, ViewKey::OpenFind},
      {"Ctrl+F, open", {keysym::f, kCtrl}, kFocused, ViewKey::OpenFind},
      {"Ctrl+Shift+F", {keysym::f, kCtrlShift}, kClosed, std::nullopt},
      {"F alone", {keysym::f, kNone}, kClosed, std::nullopt},
      {"F3", {keysym::F3, kNone}, kOpen, ViewKey::FindNext},
      {"Shift+F3", {keysym::F3, kShift}, kOpen, ViewKey::FindPrevious},
      {"Ctrl+G", {keysym::g, kCtrl}, kOpen, ViewKey::FindNext},
      {"Ctrl+Shift+G", {keysym::g, kCtrlShift}, kOpen, ViewKey::FindPrevious},
      {"Ctrl+Alt+G", {keysym::g, kCtrlAlt}, kOpen, std::nullopt},
      {"Ctrl+F3", {keysym::F3, kCtrl}, kOpen, std::nullopt},
      {"F3, closed", {keysym::F3, kNone}, kClosed, std::nullopt},
      {"Ctrl+G, closed", {keysym::g, kCtrl}, kClosed, std::nullopt},
      {"Esc in the bar", {keysym::Escape, kNone}, kFocused, ViewKey::CloseFind},
      {"Esc, the bar open elsewhere", {keysym::Escape, kNone}, kOpen, std::nullopt},
      {"Shift+Esc in the bar", {keysym::Escape, kShift}, kFocused, std::nullopt},
      {"Esc, closed", {keysym::Escape, kNone}, kClosed, std::nullopt},
      // By their place on a Cyrillic layout, as the window's command keys.
      {"Ctrl+а (F)", {kCyrillicA, kCtrl, keysym::f}, kClosed, ViewKey::OpenFind},
      {"Ctrl+п (G)", {kCyrillicPe, kCtrl, keysym::g}, kOpen, ViewKey::FindNext},
      {"Ctrl+Shift+п (G)", {kCyrillicPe, kCtrlShift, keysym::g}, kOpen, ViewKey::FindPrevious},
      {"а alone", {kCyrillicA, kNone, keysym::f}, kClosed, std::nullopt},
      {"Ctrl+у (T)", {kCyrillicU, kCtrl, kT}, kClosed, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewKeyOf(c.key, c.bar), c.does) << c.what;
}

TEST(ViewKeys, ZoomKeysOnEitherKeyboardWithOrWithoutShift) {
  // Shift is ignored here, because whether plus needs it depends on the keyboard layout; Alt or
  // Super still rules a key out. KP_Insert is what the keypad's 0 sends with Num Lock off, so it
  // resets the zoom too. The state of the bar plays no part.
  const Case cases[] = {
      {"Ctrl+plus", {keysym::plus, kCtrlShift}, kClosed, ViewKey::ZoomIn},
      {"Ctrl+plus, unshifted", {keysym::plus, kCtrl}, kClosed, ViewKey::ZoomIn},
      {"Ctrl+=", {keysym::equal, kCtrl}, kClosed, ViewKey::ZoomIn},
      {"Ctrl+keypad plus", {keysym::KP_Add, kCtrl}, kClosed, ViewKey::ZoomIn},
      {"Ctrl+minus", {keysym::minus, kCtrl}, kClosed, ViewKey::ZoomOut},
      {"Ctrl+underscore", {keysym::underscore, kCtrlShift}, kClosed, ViewKey::ZoomOut},
      {"Ctrl+keypad minus", {keysym::KP_Subtract, kCtrl}, kClosed, ViewKey::ZoomOut},
      {"Ctrl+0", {keysym::zero, kCtrl}, kClosed, ViewKey::ZoomReset},
      {"Ctrl+keypad 0", {keysym::KP_0, kCtrl}, kClosed, ViewKey::ZoomReset},
      {"Ctrl+keypad Insert", {keysym::KP_Insert, kCtrl}, kClosed, ViewKey::ZoomReset},
      {"Ctrl+plus, the bar focused", {keysym::plus, kCtrl}, kFocused, ViewKey::ZoomIn},
      {"minus alone", {keysym::minus, kNone}, kClosed, std::nullopt},
      {"Ctrl+Alt+minus", {keysym::minus, kCtrlAlt}, kClosed, std::nullopt},
      {"Ctrl+Super+0", {keysym::zero, kCtrlOther}, kClosed, std::nullopt},
      {"Ctrl+1", {k1, kCtrl}, kClosed, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewKeyOf(c.key, c.bar), c.does) << c.what;
}

TEST(ViewKeys, EnterInTheFindFieldStepsAndShiftStepsBack) {
  // FindFieldKeyOf takes no bar state, as it is about keys typed in the find field itself. Only
  // Shift sets the direction and Ctrl changes nothing: Ctrl+Return steps forward like Return, and
  // Ctrl+Shift+Enter steps back. Ctrl+G gives nullopt here although ViewKeyOf knows it.
  const struct {
    Keystroke key;
    std::optional<ViewKey> does;
  } cases[] = {
      {{keysym::Return, kNone}, ViewKey::FindNext},
      {{keysym::KP_Enter, kNone}, ViewKey::FindNext},
      {{keysym::ISO_Enter, kNone}, ViewKey::FindNext},
      {{keysym::Return, kCtrl}, ViewKey::FindNext},
      {{keysym::Return, kShift}, ViewKey::FindPrevious},
      {{keysym::KP_Enter, kCtrlShift}, ViewKey::FindPrevious},
      {{keysym::g, kCtrl}, std::nullopt},
      {{kT, kNone}, std::nullopt},
  };
  // These rows have no text of their own, so a failure shows the keysym in hexadecimal, the way
  // keysyms are usually listed.
  for (const auto& c : cases) EXPECT_EQ(tk::FindFieldKeyOf(c.key), c.does) << std::hex << c.key.keysym;
}

TEST(ViewKeys, OnlyCtrlAloneMakesTheWheelZoom) {
  EXPECT_TRUE(tk::WheelZooms(kCtrl));
  // Stricter than the zoom keys, which accept Shift along with Ctrl: here any second modifier
  // leaves the wheel alone.
  for (Modifiers other : {kNone, kShift, kCtrlShift, kCtrlAlt, kCtrlOther}) EXPECT_FALSE(tk::WheelZooms(other));
}

}  // namespace
