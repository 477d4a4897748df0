#include "toolkit/widgets/dialogowner.h"

#include <utility>

namespace tk {
namespace {

DialogOwnerScope* innermost = nullptr;

std::function<GtkWindow*()>& DefaultOwner() {
  static std::function<GtkWindow*()> owner;
  return owner;
}

}  // namespace

DialogOwnerScope::DialogOwnerScope(GtkWidget* source)
    : window_(source ? WindowHolding(source) : nullptr), outer_(std::exchange(innermost, this)) {}

DialogOwnerScope::~DialogOwnerScope() { innermost = outer_; }

GtkWindow* DialogOwnerScope::Window() {
  // The reference only proves the window is there: GTK keeps its toplevels.
  return window_.Get().get();
}

void SetDefaultDialogOwner(std::function<GtkWindow*()> owner) { DefaultOwner() = std::move(owner); }

GtkWindow* DialogOwner() {
  if (innermost)
    if (GtkWindow* window = innermost->Window()) return window;
  return DefaultOwner() ? DefaultOwner()() : nullptr;
}

GtkWindow* WindowHolding(GtkWidget* widget) {
  while (widget) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    if (GTK_IS_WINDOW(top) && gtk_window_get_window_type(GTK_WINDOW(top)) == GTK_WINDOW_TOPLEVEL)
      return GTK_WINDOW(top);
    // A drop-down menu sits in a popup window of its own; the item it drops from is in the form.
    GtkWidget* menu = gtk_widget_get_ancestor(widget, GTK_TYPE_MENU);
    widget = menu ? gtk_menu_get_attach_widget(GTK_MENU(menu)) : nullptr;
  }
  return nullptr;
}

}  // namespace tk
