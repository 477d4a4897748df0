// A request to close a window (what its close button sends) always reaches the window. GTK 3.24
// drops a window's delete event while a widget of another window of its group holds a grab
// (gtk_main_do_event), and an open menu does (the menu bar's, a page's context menu), as does a
// box open over the window (the save question, the print box, About): the request was lost, and
// the user had to ask again once the menu or the box had gone (the engine test
// Grab.GtkDropsADeleteEventWhileAMenuIsOpen shows it). Every event from GDK passes here first,
// and a delete event goes to its window's own handlers whatever holds a grab: the window
// decides (a form closes what is open over it first, see CloseWhatIsOpenOver).
#pragma once

#include <gtk/gtk.h>

namespace tk {

// Installs the pass for every event from now on; the application does at start-up.
void DeliverCloseRequests();

// Closes what is open over window: its menus, and the boxes modal to it, unanswered, as their
// own close buttons would. True when something was open: a box's own loop may then still have
// to end before the window can go.
bool CloseWhatIsOpenOver(GtkWindow* window);

}  // namespace tk
