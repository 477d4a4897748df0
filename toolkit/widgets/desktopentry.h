// The program's desktop entry names its windows for the desktop. A Wayland compositor matches
// a window to its desktop entry (the name and icon a dock or task switcher shows) by the
// window's app id, which GTK takes from the program's name unless told otherwise; the program
// embeds its entry in its resources under /desktop-entry/ (one file, <id>.desktop), and every
// toplevel window, dialogs included, gets that id. (On X11 the window class, the program's
// name, is what the entry's StartupWMClass names.)
#pragma once

#include <string>

namespace tk {

// The id of the embedded entry (its file name without ".desktop"), or "" when there is none.
std::string DesktopEntryId();

// From now on every toplevel window shown on a Wayland display gets the entry's id as its app
// id. Nothing happens without an entry, or on another display. Needs the display open.
void NameWindowsAfterDesktopEntry();

}  // namespace tk
