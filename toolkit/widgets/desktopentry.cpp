/*
 * Reads the embedded entry's id once, then watches the realize signal of every widget, so that
 * toplevel windows are caught wherever they are created. The first realize of such a window
 * attaches a map handler, and that handler passes the id to GDK. NameWindowsAfterDesktopEntry
 * starts this and must follow the opening of the display.
 */
#include "toolkit/widgets/desktopentry.h"

#include <gdk/gdkwayland.h>
#include <gtk/gtk.h>

#include "toolkit/widgets/gtk_support.h"

namespace tk {
namespace {

constexpr const char* kEntryFolder = "/desktop-entry/";
constexpr const char* kEntrySuffix = ".desktop";
constexpr const char* kNamedKey = "tk-app-id-named";

const std::string& AppId() {
  static const std::string id = DesktopEntryId();
  return id;
}

// GTK gives the window the program's name as it shows it; the id follows at once, before the
// window's first frame.
void Mapped(GtkWidget* window, gpointer) noexcept {
  Guarded([&] {
    if (GdkWindow* gdk = gtk_widget_get_window(window)) gdk_wayland_window_set_application_id(gdk, AppId().c_str());
  });
}

gboolean Realizing(GSignalInvocationHint*, guint, const GValue* values, gpointer) noexcept {
  auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  if (GTK_IS_WINDOW(widget) && gtk_window_get_window_type(GTK_WINDOW(widget)) == GTK_WINDOW_TOPLEVEL &&
      !g_object_get_data(G_OBJECT(widget), kNamedKey)) {
    // The mark stays on the window, so one that is realized again does not get a second map
    // handler.
    g_object_set_data(G_OBJECT(widget), kNamedKey, GINT_TO_POINTER(1));
    g_signal_connect_after(widget, "map", G_CALLBACK(Mapped), nullptr);
  }
  return TRUE;  // stays for every window to come
}

}  // namespace

std::string DesktopEntryId() {
  const GPtr<char*> names(g_resources_enumerate_children(kEntryFolder, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (!names) return "";
  for (char** name = names.get(); *name; ++name)
    if (g_str_has_suffix(*name, kEntrySuffix)) {
      const std::string file = *name;
      // Cuts the 8 characters of the suffix: "viewer.desktop" gives "viewer".
      return file.substr(0, file.size() - std::char_traits<char>::length(kEntrySuffix));
    }
  return "";
}

void NameWindowsAfterDesktopEntry() {
  GdkDisplay* display = gdk_display_get_default();
  if (AppId().empty() || !display || !GDK_IS_WAYLAND_DISPLAY(display)) return;
  // The static initializer runs once, so repeated calls add a single hook.
  static const bool installed = [] {
    g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, Realizing, nullptr, nullptr);
    return true;
  }();
  (void)installed;
}

}  // namespace tk
