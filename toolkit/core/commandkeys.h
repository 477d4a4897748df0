// The browser window's command keys: which key, with which modifiers, runs which of the
// window's commands. Keys are X keysyms (the numbers GDK's key values use), lower case.
#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/core/set.h"

namespace tk {

// What a key of the window does: the address field taking the focus with its text selected,
// the commands of the buttons and menu items that do the same, and printing the page.
enum class WindowCommand { FocusAddress, Back, Forward, Reload, Stop, Home, Exit, Print };

// Other stands for any modifier but these three (Super, Hyper, Meta): no command key has one.
enum class Modifier { Shift, Ctrl, Alt, Other };
using Modifiers = Set<Modifier>;

namespace keysym {
constexpr std::uint32_t d = 0x64, l = 0x6c, p = 0x70, q = 0x71, r = 0x72, w = 0x77, Escape = 0xff1b, Home = 0xff50,
                        Left = 0xff51, Right = 0xff53, KP_Home = 0xff95, KP_Left = 0xff96, KP_Right = 0xff98,
                        F5 = 0xffc2, F6 = 0xffc3;
}

// The command of a key (a lower-case keysym) pressed with exactly these modifiers, if any.
std::optional<WindowCommand> CommandOfKey(std::uint32_t keysym, Modifiers modifiers);

}  // namespace tk
