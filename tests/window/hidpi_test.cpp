// The main window on a screen with two device pixels to the logical one (GDK_SCALE=2 in this
// test binary's environment): the form's logical layout is kept, so everything is twice as
// large on screen, and the page is drawn at the finer resolution rather than blown up.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "main_form.h"

namespace {

using namespace testing_support;

constexpr int kScale = 2;

struct Rect {
  int x, y, width, height;
  bool operator==(const Rect&) const = default;
};

void PrintTo(const Rect& r, std::ostream* out) { *out << r.x << "," << r.y << " " << r.width << "x" << r.height; }

// Where the client area starts inside the toplevel window, in logical pixels.
GdkPoint ClientOrigin(TForm1& form) {
  GdkPoint origin{};
  gtk_widget_translate_coordinates(form.ClientWidget(), GTK_WIDGET(form.Window()), 0, 0, &origin.x, &origin.y);
  return origin;
}

Rect DeviceRectInClientArea(TForm1& form, GtkWidget* widget) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, form.ClientWidget(), 0, 0, &x, &y);
  const int scale = gtk_widget_get_scale_factor(widget);
  return {x * scale, y * scale, gtk_widget_get_allocated_width(widget) * scale,
          gtk_widget_get_allocated_height(widget) * scale};
}

// The toplevel window's pixels as the X server holds them: device pixels, 0xRRGGBB.
class Screenshot {
 public:
  explicit Screenshot(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk));
    const Window xid = GDK_WINDOW_XID(gdk);
    XSync(display, False);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, xid, &attributes);
    image_.reset(XGetImage(display, xid, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap));
  }
  int Width() const { return image_ ? image_->width : 0; }
  int Height() const { return image_ ? image_->height : 0; }
  unsigned long Pixel(int x, int y) const { return XGetPixel(image_.get(), x, y) & 0xffffff; }

 private:
  struct Deleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
  };
  std::unique_ptr<XImage, Deleter> image_;
};

constexpr unsigned long kWhite = 0xffffff;

// Green ink on white, anti-aliased edges included: green well above red and blue.
bool Greenish(unsigned long pixel) {
  const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
  return g > r + 40 && g > b + 40;
}

Rect GreenInk(const Screenshot& shot) {
  int left = shot.Width(), top = shot.Height(), right = -1, bottom = -1;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x)
      if (Greenish(shot.Pixel(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return {0, 0, 0, 0};
  return {left, top, right - left + 1, bottom - top + 1};
}

using HiDpi = MainForm;

TEST_F(HiDpi, TheClientAreaAndEveryControlAreTwiceTheirLogicalSizeInDevicePixels) {
  ASSERT_EQ(gtk_widget_get_scale_factor(GTK_WIDGET(form->Window())), kScale);

  // The X window itself, in device pixels: as wide as the client area, which runs to its bottom.
  Screenshot shot(form->Window());
  const GdkPoint client = ClientOrigin(*form);
  EXPECT_EQ(shot.Width(), 968);
  EXPECT_EQ(shot.Height() - client.y * kScale, 732);
  EXPECT_EQ(client.x, 0);

  const struct {
    tk::Control* control;
    Rect device;
  } cases[] = {
      {form->ButtonBack, {0, 0, 66, 44}},     {form->ButtonForward, {64, 0, 66, 44}},
      {form->ButtonReload, {128, 0, 98, 44}}, {form->ButtonStop, {224, 0, 82, 44}},
      {form->ButtonHome, {304, 0, 82, 44}},   {form->Edit1, {384, 0, 498, 44}},
      {form->ButtonGo, {880, 0, 96, 44}},     {form->WebBrowser1, {0, 48, 978, 690}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control->Name());
    EXPECT_EQ(gtk_widget_get_scale_factor(c.control->Widget()), kScale);
    EXPECT_EQ(DeviceRectInClientArea(*form, c.control->Widget()), c.device);
  }
}

TEST_F(HiDpi, ThePageIsDrawnAtTwiceTheResolution) {
  // The page itself knows: it draws two device pixels to its one rather than being enlarged.
  EXPECT_EQ(Evaluate(view(), "window.devicePixelRatio"), "2");
  // Where the page puts the green line, in its own (CSS) pixels, from the view's top left.
  const std::string css = Evaluate(view(),
                                   "(r => [r.left, r.top, r.width, r.height].map(Math.round).join(' '))"
                                   "(document.querySelector('font[color=green]').getBoundingClientRect())");
  Rect text{};
  ASSERT_EQ(std::sscanf(css.c_str(), "%d %d %d %d", &text.x, &text.y, &text.width, &text.height), 4) << css;

  // Painting follows the load; wait until the green line is on screen in full. Looking is slow
  // at this size and the view paints only while the loop runs, so look now and then.
  const int view_top = (ClientOrigin(*form).y + 24) * kScale;
  Rect ink{};
  auto next_look = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunUntil([&] {
    if (std::chrono::steady_clock::now() < next_look) return false;
    next_look = std::chrono::steady_clock::now() + 200ms;
    const Rect seen = GreenInk(Screenshot(form->Window()));
    const bool settled = seen.width > 0 && seen == ink;
    ink = seen;
    return settled;
  }));

  Screenshot shot(form->Window());
  // The page fills the window to its bottom right corner, as the view does.
  EXPECT_EQ(shot.Pixel(shot.Width() - 1, shot.Height() - 1), kWhite);

  // On screen the line is twice its CSS size and twice as far from the view's corner; drawn as
  // at scale 1 it would be half as wide and sit nearer. Its ink is a little narrower than its
  // advance, never wider.
  SCOPED_TRACE(testing::Message() << "css " << css << ", ink " << ink.x << "," << ink.y << " " << ink.width << "x"
                                  << ink.height);
  EXPECT_GT(ink.width, text.width * kScale * 9 / 10);
  EXPECT_LE(ink.width, text.width * kScale);
  EXPECT_GE(ink.x, text.x * kScale);
  EXPECT_LT(ink.x, (text.x + 4) * kScale);
  EXPECT_GE(ink.y, view_top + text.y * kScale);
  EXPECT_LE(ink.y + ink.height, view_top + (text.y + text.height) * kScale);
  EXPECT_GT(ink.height, text.height * kScale / 2);
}

}  // namespace
