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
  GtkWidget* focus = window_ ? gtk_window_get_focus(window_->Get().get()) : nullptr;
  if (!event->is_modifier && focus != GTK_WIDGET(view_)) rule_.KeyPressed();
  return FALSE;
}

void FocusAfterLoad::LoadChanged(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_COMMITTED && rule_.PageShown()) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

}  // namespace tk
