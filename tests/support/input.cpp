#include "support/input.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <memory>

namespace testing_support {
namespace {

struct EventDeleter {
  void operator()(GdkEvent* event) const { gdk_event_free(event); }
};
using EventPtr = std::unique_ptr<GdkEvent, EventDeleter>;

guint16 HardwareKeycode(guint keyval) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  guint16 code = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count) &&
      count > 0)
    code = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  return code;
}

bool IsModifier(guint keyval) {
  constexpr guint kModifiers[] = {GDK_KEY_Shift_L, GDK_KEY_Shift_R, GDK_KEY_Control_L,       GDK_KEY_Control_R,
                                  GDK_KEY_Alt_L,   GDK_KEY_Alt_R,   GDK_KEY_Meta_L,          GDK_KEY_Meta_R,
                                  GDK_KEY_Super_L, GDK_KEY_Super_R, GDK_KEY_ISO_Level3_Shift};
  return std::find(std::begin(kModifiers), std::end(kModifiers), keyval) != std::end(kModifiers);
}

// Each key event a time of its own, later than the last, as the X server gives them (the window
// knows a key handed back to it by the view by its time).
guint32 NextTime() {
  static guint32 last = 0;
  last = std::max(last + 1, static_cast<guint32>(g_get_monotonic_time() / 1000));
  return last;
}

void Deliver(GdkEventType type, GdkWindow* window, guint keyval, GdkModifierType modifiers) {
  EventPtr event(gdk_event_new(type));
  event->key.window = GDK_WINDOW(g_object_ref(window));
  event->key.send_event = FALSE;
  event->key.time = NextTime();
  event->key.state = modifiers;
  event->key.keyval = keyval;
  event->key.hardware_keycode = HardwareKeycode(keyval);
  event->key.is_modifier = IsModifier(keyval);
  gdk_event_set_device(event.get(), gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event.get());
}

}  // namespace

void SendKey(GtkWidget* widget, guint keyval, GdkModifierType modifiers) {
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  Deliver(GDK_KEY_PRESS, window, keyval, modifiers);
  Deliver(GDK_KEY_RELEASE, window, keyval, modifiers);
}

void Click(GtkWidget* widget, guint button) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  ClickAt(widget, allocation.width / 2, allocation.height / 2, button);
}

void ClickAt(GtkWidget* widget, int widget_x, int widget_y, guint button) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, toplevel, widget_x, widget_y, &x, &y);
  int root_x = 0, root_y = 0;
  gdk_window_get_root_coords(gtk_widget_get_window(toplevel), x, y, &root_x, &root_y);
  // Through the X server, as a real pointer would: motion first, since a button acts only on a
  // release while the pointer is inside it.
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XTestFakeMotionEvent(display, -1, root_x, root_y, CurrentTime);
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  XTestFakeButtonEvent(display, button, False, CurrentTime);
  XFlush(display);
}

}  // namespace testing_support
