/*
 * Compares the default icons GTK holds for the program's windows with the PNG files in the source
 * tree, pixel by pixel. Each icon's own width picks the file to load, and the widths gathered on
 * the way are checked last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "main_form.h"

namespace {

// Frees the list cells only; the pixbufs in them still belong to GTK.
struct ListDeleter {
  void operator()(GList* list) const { g_list_free(list); }
};

// Size 48, for example, gives the file under hicolor/48x48/apps.
std::string PngFor(int size) {
  return std::string(SOURCE_DIR) + "/data/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
         "/apps/example.halverd.Tarnwick.png";
}

bool SamePixels(GdkPixbuf* a, GdkPixbuf* b) {
  if (gdk_pixbuf_get_width(a) != gdk_pixbuf_get_width(b) || gdk_pixbuf_get_height(a) != gdk_pixbuf_get_height(b) ||
      gdk_pixbuf_get_n_channels(a) != gdk_pixbuf_get_n_channels(b))
    return false;
  // Only the bytes that hold pixels, 16 * 4 = 64 for a 16-pixel icon with alpha. Rows may end in
  // padding, which can differ between equal images, so each side steps by its own rowstride.
  const int row = gdk_pixbuf_get_width(a) * gdk_pixbuf_get_n_channels(a);
  for (int y = 0; y < gdk_pixbuf_get_height(a); ++y)
    if (std::memcmp(gdk_pixbuf_read_pixels(a) + y * gdk_pixbuf_get_rowstride(a),
                    gdk_pixbuf_read_pixels(b) + y * gdk_pixbuf_get_rowstride(b), row) != 0)
      return false;
  return true;
}

using WindowIcon = MainForm;

// The icons come from inside the binary: the same images as the icon files installed for the
// desktop, every size of them, with their transparency.
TEST_F(WindowIcon, TheMainWindowCarriesTheProgramIconInEverySize) {
  // The window sets none of its own, so it shows the program's.
  EXPECT_EQ(gtk_window_get_icon_list(form->Window()), nullptr);
  EXPECT_EQ(gtk_window_get_icon_name(form->Window()), nullptr);

  std::unique_ptr<GList, ListDeleter> icons(gtk_window_get_default_icon_list());
  std::vector<int> sizes;
  for (GList* l = icons.get(); l; l = l->next) {
    GdkPixbuf* icon = GDK_PIXBUF(l->data);
    const int size = gdk_pixbuf_get_width(icon);
    SCOPED_TRACE(size);
    sizes.push_back(size);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), size);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
    EXPECT_EQ(gdk_pixbuf_get_n_channels(icon), 4);
    GError* error = nullptr;
    tk::RefPtr<GdkPixbuf> file = tk::RefPtr<GdkPixbuf>::Adopt(gdk_pixbuf_new_from_file(PngFor(size).c_str(), &error));
    ASSERT_TRUE(file) << error->message;
    EXPECT_TRUE(SamePixels(icon, file.get()));
  }
  // Compares order as well as content, so a missing, repeated or rearranged size fails, as does an
  // empty list, for which the loop checks nothing.
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
}

}  // namespace
