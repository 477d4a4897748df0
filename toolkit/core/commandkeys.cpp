/*
 * Turns a keystroke into a window command by scanning one constant table and taking the first row
 * that matches.
 */
#include "toolkit/core/commandkeys.h"

#include <array>

namespace tk {
namespace {

struct KeyBinding {
  std::uint32_t keysym;
  Modifiers modifiers;
  WindowCommand command;
};

// The keypad's arrows and Home have keysyms of their own, hence their separate rows. A new row
// needs the 15 raised too: excess rows do not compile, while too large a size leaves zeroed
// entries.
const std::array<KeyBinding, 15> kBindings{{
    {keysym::l, {Modifier::Ctrl}, WindowCommand::FocusAddress},
    {keysym::d, {Modifier::Alt}, WindowCommand::FocusAddress},
    {keysym::F6, {}, WindowCommand::FocusAddress},
    {keysym::Left, {Modifier::Alt}, WindowCommand::Back},
    {keysym::KP_Left, {Modifier::Alt}, WindowCommand::Back},
    {keysym::Right, {Modifier::Alt}, WindowCommand::Forward},
    {keysym::KP_Right, {Modifier::Alt}, WindowCommand::Forward},
    {keysym::F5, {}, WindowCommand::Reload},
    {keysym::r, {Modifier::Ctrl}, WindowCommand::Reload},
    {keysym::Escape, {}, WindowCommand::Stop},
    {keysym::Home, {Modifier::Alt}, WindowCommand::Home},
    {keysym::KP_Home, {Modifier::Alt}, WindowCommand::Home},
    {keysym::q, {Modifier::Ctrl}, WindowCommand::Exit},
    {keysym::w, {Modifier::Ctrl}, WindowCommand::Exit},
    {keysym::p, {Modifier::Ctrl}, WindowCommand::Print},
}};

}  // namespace

std::optional<WindowCommand> CommandOfKey(const Keystroke& key) {
  // Modifiers must be equal, not merely included: Ctrl+Alt+Left finds nothing, though Alt+Left is
  // Back.
  for (const KeyBinding& binding : kBindings)
    if (key.Is(binding.keysym) && binding.modifiers == key.modifiers) return binding.command;
  return std::nullopt;
}

}  // namespace tk
