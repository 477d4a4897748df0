// Real GDK input events for tests: key presses with real hardware key codes and pointer clicks,
// delivered through GTK's own event dispatch.
#pragma once

#include <gtk/gtk.h>

namespace testing_support {

// Presses and releases keyval in the window that holds widget (it goes to the focused widget).
void SendKey(GtkWidget* widget, guint keyval, GdkModifierType modifiers = GdkModifierType(0));

// Presses and releases pointer button (1 left, 3 right) at the centre of widget.
void Click(GtkWidget* widget, guint button = 1);

// The same at (x, y) in widget's coordinates.
void ClickAt(GtkWidget* widget, int x, int y, guint button = 1);

}  // namespace testing_support
