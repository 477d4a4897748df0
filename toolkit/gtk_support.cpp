/*
 * Holds its own reference to a widget and, when the handle goes, takes the widget out of the
 * interface unless it was already destroyed.
 */
#include "toolkit/gtk_support.h"

namespace tk {

WidgetHandle::WidgetHandle(GtkWidget* widget, void* signal_owner) : widget_(widget), signal_owner_(signal_owner) {
  g_object_ref_sink(widget_);
  g_signal_connect(widget_, "destroy", G_CALLBACK(OnDestroy), this);
}

WidgetHandle::~WidgetHandle() {
  // Disconnected first, so that the destroy below cannot call back into a handle being torn down.
  g_signal_handlers_disconnect_by_data(widget_, this);
  if (signal_owner_) g_signal_handlers_disconnect_by_data(widget_, signal_owner_);
  if (!destroyed_) {
    if (gtk_widget_is_toplevel(widget_)) {
      gtk_widget_destroy(widget_);
    } else if (GtkWidget* parent = gtk_widget_get_parent(widget_)) {
      gtk_container_remove(GTK_CONTAINER(parent), widget_);
    }
  }
  g_object_unref(widget_);
}

void WidgetHandle::OnDestroy(GtkWidget*, gpointer self) { static_cast<WidgetHandle*>(self)->destroyed_ = true; }

}  // namespace tk
