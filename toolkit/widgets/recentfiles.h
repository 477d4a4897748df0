// Keeping what the user saves out of the desktop's list of recent files
// (~/.local/share/recently-used.xbel), which GTK 3.24 adds to on its own: its file chooser
// notes the file chosen as it accepts (SaveDialog.GtkNotesTheFileChosenInTheDesktopsRecentFiles
// shows it), and its print-to-file backend the file printed, once written. A note of what was
// downloaded or printed is a record this layer never keeps, so the entry is taken out as soon
// as it appears, before GTK writes the list out a quarter of a second later. (Turning recent
// files off instead makes GTK write the desktop's list out empty, other programs' entries too.)
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace tk {

// While the chooser is open, and for a few seconds after, the file it points at.
void KeepOutOfRecentFiles(GtkFileChooser* chooser);

// While busy() holds, and for a few seconds after, the file at uri (file://...).
void KeepOutOfRecentFiles(std::string uri, std::function<bool()> busy);

}  // namespace tk
