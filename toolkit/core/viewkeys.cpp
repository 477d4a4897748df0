/*
 * Maps keystrokes and wheel modifiers to the view's find and zoom commands, without keeping any
 * state: the caller passes in how the find bar stands. ViewKeyOf asks for a find key first and a
 * zoom key second, and an empty result means the key is not the view's.
 */
#include "toolkit/core/viewkeys.h"

namespace tk {
namespace {

const Modifiers kCtrl{Modifier::Ctrl};

Modifiers WithoutShift(Modifiers modifiers) {
  Modifiers without;
  // Other is carried over, so a combination with a further modifier does not pass for plain Ctrl.
  for (Modifier m : {Modifier::Ctrl, Modifier::Alt, Modifier::Other})
    if (modifiers.Contains(m)) without.Include(m);
  return without;
}

std::optional<ViewKey> FindKeyOf(const Keystroke& key, FindBarState bar) {
  const Modifiers unshifted = WithoutShift(key.modifiers);
  const bool shift = key.modifiers.Contains(Modifier::Shift);
  if (key.Is(keysym::f) && key.modifiers == kCtrl) return ViewKey::OpenFind;
  const bool step = (key.Is(keysym::F3) && unshifted.Empty()) || (key.Is(keysym::g) && unshifted == kCtrl);
  // With the bar closed, a step key matches nothing below either and is left unclaimed.
  if (step && bar.open) return shift ? ViewKey::FindPrevious : ViewKey::FindNext;
  if (key.Is(keysym::Escape) && key.modifiers.Empty() && bar.focused) return ViewKey::CloseFind;
  return std::nullopt;
}

std::optional<ViewKey> ZoomKeyOf(const Keystroke& key) {
  if (WithoutShift(key.modifiers) != kCtrl) return std::nullopt;
  for (std::uint32_t in : {keysym::plus, keysym::equal, keysym::KP_Add})
    if (key.Is(in)) return ViewKey::ZoomIn;
  for (std::uint32_t out : {keysym::minus, keysym::underscore, keysym::KP_Subtract})
    if (key.Is(out)) return ViewKey::ZoomOut;
  // The keypad's 0 arrives as KP_Insert when Num Lock is off.
  for (std::uint32_t reset : {keysym::zero, keysym::KP_0, keysym::KP_Insert})
    if (key.Is(reset)) return ViewKey::ZoomReset;
  return std::nullopt;
}

}  // namespace

std::optional<ViewKey> ViewKeyOf(const Keystroke& key, FindBarState bar) {
  if (std::optional<ViewKey> find = FindKeyOf(key, bar)) return find;
  return ZoomKeyOf(key);
}

std::optional<ViewKey> FindFieldKeyOf(const Keystroke& key) {
  if (!key.Is(keysym::Return) && !key.Is(keysym::KP_Enter) && !key.Is(keysym::ISO_Enter)) return std::nullopt;
  return key.modifiers.Contains(Modifier::Shift) ? ViewKey::FindPrevious : ViewKey::FindNext;
}

// An exact match, unlike the zoom keys: Ctrl+Shift with the wheel does not zoom.
bool WheelZooms(Modifiers modifiers) { return modifiers == kCtrl; }

}  // namespace tk
