#include "toolkit/web/focusafterload.h"

namespace tk {
namespace {

PageFocus::Owner OwnerOf(GtkWidget* widget) { return reinterpret_cast<PageFocus::Owner>(widget); }

}  // namespace

FocusAfterLoad::FocusAfterLoad(GtkWidget* control, WebKitWebView* view) : control_(control), view_(view) {
  Connect<&FocusAfterLoad::LoadChanged>(view, "load-changed", this);
}

FocusAfterLoad::~FocusAfterLoad() {
  g_signal_handlers_disconnect_by_data(view_, this);
  Unwatch();
}

void FocusAfterLoad::Unwatch() {
  if (!window_) return;
  if (const RefPtr<GtkWindow> window = window_->Get()) g_signal_handlers_disconnect_by_data(window.get(), this);
  window_.reset();
  clicks_.reset();
}

void FocusAfterLoad::LoadAsked() {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  if (!GTK_IS_WINDOW(toplevel)) return;
  GtkWindow* window = GTK_WINDOW(toplevel);
  // The window is found only now: the view is put in it after the control is made.
  if (!window_ || window_->Get().get() != window) {
    Unwatch();
    window_ = std::make_unique<WeakRef<GtkWindow>>(window);
    Connect<&FocusAfterLoad::FocusSet>(window, "set-focus", this);
    // Before the window hands the key on: the Enter that asks for a load comes here first.
    Connect<&FocusAfterLoad::KeyPressed>(window, "key-press-event", this);
    // A click in the field that has the focus moves no focus: it is seen before the field.
    clicks_ = RefPtr<GtkGesture>::Adopt(gtk_gesture_multi_press_new(GTK_WIDGET(window)));
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(clicks_.get()), 0);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(clicks_.get()), GTK_PHASE_CAPTURE);
    Connect<&FocusAfterLoad::Clicked>(clicks_.get(), "pressed", this);
  }
  GtkWidget* focus = gtk_window_get_focus(window);
  if (focus && (focus == control_ || gtk_widget_is_ancestor(focus, control_))) {
    rule_.Forget();
    return;
  }
  rule_.LoadAsked(OwnerOf(focus));
}

void FocusAfterLoad::FocusSet(GtkWidget* widget) { rule_.FocusMoved(OwnerOf(widget)); }

gboolean FocusAfterLoad::KeyPressed(GdkEventKey* event) {
  // A modifier alone types nothing; a key in the page is the page's (it has the focus already).
  const RefPtr<GtkWindow> window = window_ ? window_->Get() : RefPtr<GtkWindow>();
  if (!event->is_modifier && !InPage(window ? gtk_window_get_focus(window.get()) : nullptr)) rule_.UserActed();
  return FALSE;
}

void FocusAfterLoad::Clicked(gint, gdouble, gdouble) {
  const GdkEvent* event = gtk_gesture_get_last_event(clicks_.get(), nullptr);
  if (!event || !InPage(gtk_get_event_widget(const_cast<GdkEvent*>(event)))) rule_.UserActed();
}

bool FocusAfterLoad::InPage(GtkWidget* widget) const {
  return widget && (widget == GTK_WIDGET(view_) || gtk_widget_is_ancestor(widget, GTK_WIDGET(view_)));
}

void FocusAfterLoad::LoadChanged(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_COMMITTED && rule_.PageShown()) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

}  // namespace tk
