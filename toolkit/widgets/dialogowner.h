// Which window a dialog belongs to: the window of the form whose event the layer is handling
// (a click, a menu choice, a key, the form's creation) for as long as its handler runs,
// whatever window is active (a screen reader's action, another program's window); outside any
// such event, the application's main form. A box that belongs to a window is placed over it,
// is modal to it and cannot be lost behind it.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "toolkit/widgets/gtk_support.h"

namespace tk {

// While it lives, dialogs belong to the window that holds source.
class DialogOwnerScope {
 public:
  explicit DialogOwnerScope(GtkWidget* source);
  ~DialogOwnerScope();
  DialogOwnerScope(const DialogOwnerScope&) = delete;
  DialogOwnerScope& operator=(const DialogOwnerScope&) = delete;

  GtkWindow* Window();

 private:
  WeakRef<GtkWindow> window_;
  DialogOwnerScope* outer_;
};

// Runs an event's handler on behalf of source's window: the dialogs it asks for belong to that
// window, and so does the box showing any exception it lets escape. False when one escaped.
template <class Handler>
bool HandleEventOf(GtkWidget* source, Handler&& handler) noexcept {
  DialogOwnerScope scope(source);
  bool returned = false;
  Guarded([&] {
    handler();
    returned = true;
  });
  return returned;
}

// What a dialog belongs to outside any form's event; the application sets its main form here.
void SetDefaultDialogOwner(std::function<GtkWindow*()> owner);

// The window a dialog asked for now belongs to, or null when there is none.
GtkWindow* DialogOwner();

// The toplevel window that holds widget, following a drop-down menu to the item it drops from;
// null when widget is in none.
GtkWindow* WindowHolding(GtkWidget* widget);

}  // namespace tk
