// The browser window's command keys: which key, with which modifiers, runs which of the
// window's commands.
#pragma once

#include <optional>

#include "toolkit/core/keystroke.h"

namespace tk {

// What a key of the window does: the address field taking the focus with its text selected,
// the commands of the buttons and menu items that do the same, and printing the page.
enum class WindowCommand { FocusAddress, Back, Forward, Reload, Stop, Home, Exit, Print };

// The command of a key pressed with exactly its modifiers, if any.
std::optional<WindowCommand> CommandOfKey(const Keystroke& key);

}  // namespace tk
