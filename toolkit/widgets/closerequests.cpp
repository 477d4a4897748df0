#include "toolkit/widgets/closerequests.h"

namespace tk {
namespace {

// Menus and boxes open over one another (a submenu over its menu, a box over a box): a few.
constexpr int kMostOpenOver = 16;

GtkWidget* WidgetOf(GdkWindow* window) {
  gpointer data = nullptr;
  if (window) gdk_window_get_user_data(window, &data);
  return data && GTK_IS_WIDGET(data) ? GTK_WIDGET(data) : nullptr;
}

// The grab that keeps window's events from it: one held by a widget of another window.
GtkWidget* GrabOver(GtkWindow* window) {
  GtkWidget* grab = gtk_window_group_get_current_grab(gtk_window_get_group(window));
  return grab && gtk_widget_get_toplevel(grab) != GTK_WIDGET(window) ? grab : nullptr;
}

// A visible box modal to window, the most recent first; null when there is none.
GtkWindow* BoxOver(GtkWindow* window) {
  GtkWindow* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    GtkWindow* box = GTK_WINDOW(item->data);
    if (gtk_window_get_transient_for(box) == window && gtk_window_get_modal(box) &&
        gtk_widget_get_visible(GTK_WIDGET(box)))
      found = box;
  }
  g_list_free(toplevels);
  return found;
}

void CloseUnanswered(GtkWindow* box) {
  // A box over this box goes first.
  for (int i = 0; i < kMostOpenOver; ++i) {
    GtkWindow* inner = BoxOver(box);
    if (!inner) break;
    CloseUnanswered(inner);
  }
  // A dialog answers as when its close button is pressed; at once, so that its loop ends now.
  if (GTK_IS_DIALOG(box))
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
  else
    gtk_window_close(box);
}

void Dispatch(GdkEvent* event, gpointer) noexcept {
  GtkWidget* target = event->type == GDK_DELETE ? WidgetOf(event->any.window) : nullptr;
  if (target && GTK_IS_WINDOW(target) && GrabOver(GTK_WINDOW(target))) {
    // GTK would drop it: the window's handlers get it, and nothing else happens to the window.
    gboolean handled = FALSE;
    g_signal_emit_by_name(target, "delete-event", event, &handled);
    return;
  }
  gtk_main_do_event(event);
}

}  // namespace

void DeliverCloseRequests() { gdk_event_handler_set(Dispatch, nullptr, nullptr); }

bool CloseWhatIsOpenOver(GtkWindow* window) {
  bool open = false;
  for (int i = 0; i < kMostOpenOver; ++i) {
    GtkWidget* grab = GrabOver(window);
    if (!grab || !GTK_IS_MENU_SHELL(grab)) break;
    gtk_menu_shell_cancel(GTK_MENU_SHELL(grab));
    open = true;
    if (GrabOver(window) == grab) break;  // it would not go
  }
  for (int i = 0; i < kMostOpenOver; ++i) {
    GtkWindow* box = BoxOver(window);
    if (!box) break;
    CloseUnanswered(box);
    open = true;
    if (BoxOver(window) == box) break;  // it would not go
  }
  return open;
}

}  // namespace tk
