// The web browser control's find bar and zoom, driven by keys through the window as a user
// presses them, on a real view. The bar's parts are found by the names a screen reader reads.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/http_server.h"
#include "support/input.h"
#include "support/main_loop.h"
#include "support/page.h"
#include "support/processes.h"
#include "support/test_form.h"
#include "toolkit/web/webbrowser.h"
#include "toolkit/widgets/keyevents.h"

namespace {

using namespace testing_support;

// The word three times, in three cases, each in an element of its own to tell them apart.
constexpr char kThreeWords[] =
    "<p><span id=first>Tarn</span> one <span id=second>TARN</span> two <span id=third>tarn</span> three</p>";

void Collect(GtkWidget* widget, std::vector<GtkWidget*>& all) {
  all.push_back(widget);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer list) { Collect(child, *static_cast<std::vector<GtkWidget*>*>(list)); }, &all);
}

GtkWidget* Find(GtkWidget* root, const std::function<bool(AtkObject*)>& match) {
  std::vector<GtkWidget*> all;
  Collect(root, all);
  for (GtkWidget* widget : all)
    if (match(gtk_widget_get_accessible(widget))) return widget;
  return nullptr;
}

GtkWidget* Named(GtkWidget* root, const std::string& name, AtkRole role) {
  return Find(root, [&](AtkObject* a) {
    const char* n = atk_object_get_name(a);
    return n && n == name && atk_object_get_role(a) == role;
  });
}

// A key as the window offers it to its controls.
tk::Keystroke Key(guint keyval, guint state = 0) {
  GdkEventKey key{};
  key.type = GDK_KEY_PRESS;
  key.keyval = keyval;
  key.state = state;
  return tk::KeystrokeOf(key);
}

GtkWidget* WithRole(GtkWidget* root, AtkRole role) {
  return Find(root, [&](AtkObject* a) { return atk_object_get_role(a) == role; });
}

class FindAndZoom : public testing::Test {
 protected:
  void SetUp() override {
    browser = form.Add<tk::TWebBrowser>({0, 0, 600, 400});
    browser->SetSizePlatformDefault(false);
    form.SetClientWidth(600);
    form.SetClientHeight(400);
    ASSERT_TRUE(form.ShowAndWait());
  }
  WebKitWebView* view() const { return browser->View(); }
  GtkWidget* Field() const { return Named(browser->Widget(), "Find in page", ATK_ROLE_TEXT); }
  // The count is the find bar's status: the status bubble over the page is another.
  GtkWidget* Count() const {
    GtkWidget* field = Field();
    return field ? WithRole(gtk_widget_get_parent(field), ATK_ROLE_STATUSBAR) : nullptr;
  }
  std::string CountText() const { return gtk_label_get_text(GTK_LABEL(Count())); }
  bool BarOpen() const { return gtk_widget_is_visible(Field()); }
  GtkWidget* Focus() const { return gtk_window_get_focus(form.Window()); }
  void Press(guint keyval, GdkModifierType modifiers = GdkModifierType(0)) {
    SendKey(browser->Widget(), keyval, modifiers);
  }

  void Show(const std::string& markup) {
    LoadWatcher loads(view());
    server.Page("/page" + std::to_string(++pages), markup);
    browser->Navigate(tk::FromUtf8(server.Url("/page" + std::to_string(pages))));
    ASSERT_TRUE(loads.WaitForFinished());
  }
  // Opens the bar, types text into its field and waits for the count to say expected.
  void Search(const std::string& text, const std::string& expected) {
    Press(GDK_KEY_f, GDK_CONTROL_MASK);
    ASSERT_TRUE(BarOpen());
    gtk_entry_set_text(GTK_ENTRY(Field()), text.c_str());
    EXPECT_TRUE(RunUntil([&] { return CountText() == expected; }, 10s))
        << "searching for '" << text << "' the count says '" << CountText() << "', not '" << expected << "'";
  }
  // Which of the three words the page has selected, and the count once it says so.
  std::string Selected() {
    return Evaluate(view(),
                    "(() => { const s = getSelection(); return s.rangeCount ? "
                    "s.getRangeAt(0).startContainer.parentNode.id + ':' + s.toString() : 'none'; })()");
  }
  bool Shows(const std::string& selected, const std::string& count) {
    return RunUntil([&] { return CountText() == count && Selected() == selected; }, 10s);
  }
  int InnerWidth() { return std::stoi(Evaluate(view(), "String(innerWidth)")); }
  // The page's width at 100 %, once it is laid out in the whole view.
  int NormalWidth() {
    const int width = gtk_widget_get_allocated_width(GTK_WIDGET(view()));
    EXPECT_EQ(width, 600);
    EXPECT_TRUE(RunUntil([&] { return InnerWidth() == width; })) << InnerWidth() << " CSS px in " << width;
    return width;
  }

  TestForm form;
  tk::TWebBrowser* browser = nullptr;
  HttpServer server;
  int pages = 0;
};

TEST_F(FindAndZoom, TheCountSaysWhatASearchFoundInAnyPage) {
  struct Case {
    const char* what;
    std::function<void()> show;
    std::string text, count;
  } cases[] = {
      {"every case of the word", [&] { Show(kThreeWords); }, "tarn", "1 of 3"},
      {"a part of a word", [&] { Show(kThreeWords); }, "ar", "1 of 3"},
      {"no match", [&] { Show(kThreeWords); }, "zebra", "No matches"},
      {"an empty field", [&] { Show(kThreeWords); }, "", ""},
      {"markup handed to the view",
       [&] {
         LoadWatcher loads(view());
         browser->LoadFromStrings(u"<p>Tarn and tarn</p>", u"");
         ASSERT_TRUE(loads.WaitForFinished());
       },
       "TARN", "1 of 2"},
      {"a page that could not load",
       [&] {
         HttpServer gone;
         const std::string address = gone.Url("/gone");
         LoadWatcher loads(view());
         browser->Navigate(tk::FromUtf8(address));
         ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(view()); }));
       },
       "tarn", "No matches"},
      {"a page still loading",
       [&] {
         server.HeldPage("/held");
         browser->Navigate(tk::FromUtf8(server.Url("/held")));
         ASSERT_TRUE(RunUntil([&] { return server.RequestCount("/held") > 0; }));
       },
       "tarn", "No matches"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.show();
    Search(c.text, c.count);
    Press(GDK_KEY_Escape);
    EXPECT_FALSE(BarOpen());
  }
}

TEST_F(FindAndZoom, EnterStepsThroughTheMatchesAndWrapsBothWays) {
  Show(kThreeWords);
  Search("tarn", "1 of 3");
  ASSERT_TRUE(Shows("first:Tarn", "1 of 3"));
  struct Step {
    guint key;
    GdkModifierType modifiers;
    std::string selected, count;
  } steps[] = {
      {GDK_KEY_Return, GdkModifierType(0), "second:TARN", "2 of 3"},
      {GDK_KEY_KP_Enter, GdkModifierType(0), "third:tarn", "3 of 3"},
      {GDK_KEY_Return, GdkModifierType(0), "first:Tarn", "1 of 3"},  // wraps to the first
      {GDK_KEY_Return, GDK_SHIFT_MASK, "third:tarn", "3 of 3"},      // and back to the last
      {GDK_KEY_F3, GdkModifierType(0), "first:Tarn", "1 of 3"},
      {GDK_KEY_g, GDK_CONTROL_MASK, "second:TARN", "2 of 3"},
      {GDK_KEY_G, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "first:Tarn", "1 of 3"},
      {GDK_KEY_F3, GDK_SHIFT_MASK, "third:tarn", "3 of 3"},
      // Caps Lock and Num Lock change nothing.
      {GDK_KEY_F3, GdkModifierType(GDK_LOCK_MASK | GDK_MOD2_MASK), "first:Tarn", "1 of 3"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(gdk_keyval_name(s.key) + std::string(s.modifiers & GDK_SHIFT_MASK ? " with Shift" : ""));
    Press(s.key, s.modifiers);
    EXPECT_TRUE(Shows(s.selected, s.count)) << Selected() << ", " << CountText();
  }
}

TEST_F(FindAndZoom, EscClosesTheBarAndOpeningAgainOffersTheLastSearch) {
  Show(kThreeWords);
  Search("tarn", "1 of 3");
  Press(GDK_KEY_Return);
  ASSERT_TRUE(Shows("second:TARN", "2 of 3"));
  Press(GDK_KEY_Escape);
  EXPECT_FALSE(BarOpen());
  EXPECT_EQ(Focus(), GTK_WIDGET(view()));
  // The page keeps its own Esc while the bar is closed, and F3 is the page's then too.
  EXPECT_FALSE(browser->WindowKeyPressed(Key(GDK_KEY_Escape)));
  EXPECT_FALSE(browser->WindowKeyPressed(Key(GDK_KEY_F3)));

  Press(GDK_KEY_f, GDK_CONTROL_MASK);
  // The view hands the Ctrl back late, to the field, before the page's match takes the primary
  // selection: what the user types next still replaces the last search.
  Press(GDK_KEY_Control_L);
  ASSERT_TRUE(BarOpen());
  EXPECT_EQ(Focus(), Field());
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(Field())), "tarn");
  // Searched again from the top.
  EXPECT_TRUE(Shows("first:Tarn", "1 of 3"));
  int start = -1, end = -1;
  EXPECT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(Field()), &start, &end));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 4));
}

TEST_F(FindAndZoom, TheBarsPartsHaveNamesAScreenReaderReads) {
  Show(kThreeWords);
  Search("tarn", "1 of 3");  // the bar is made when first opened
  for (const char* name : {"Previous match", "Next match", "Close the find bar"})
    EXPECT_NE(Named(browser->Widget(), name, ATK_ROLE_PUSH_BUTTON), nullptr) << name;
  EXPECT_NE(Field(), nullptr);
  // The count's name is what it says, so that a change of it is announced.
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(Count())), "1 of 3");
  gtk_button_clicked(GTK_BUTTON(Named(browser->Widget(), "Next match", ATK_ROLE_PUSH_BUTTON)));
  EXPECT_TRUE(Shows("second:TARN", "2 of 3"));
  gtk_button_clicked(GTK_BUTTON(Named(browser->Widget(), "Close the find bar", ATK_ROLE_PUSH_BUTTON)));
  EXPECT_FALSE(BarOpen());
}

constexpr char kWidthPage[] = "<body style='margin:0'>width</body>";

TEST_F(FindAndZoom, ZoomKeysStepThroughTheLevelsAndTheNoticeNamesEach) {
  Show(kWidthPage);
  const int normal_width = NormalWidth();
  struct Step {
    guint key;
    GdkModifierType modifiers;
    int percent;
  } steps[] = {
      {GDK_KEY_plus, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), 110},
      {GDK_KEY_equal, GDK_CONTROL_MASK, 120},
      {GDK_KEY_KP_Add, GdkModifierType(GDK_CONTROL_MASK | GDK_MOD2_MASK), 133},
      {GDK_KEY_0, GDK_CONTROL_MASK, 100},
      {GDK_KEY_minus, GDK_CONTROL_MASK, 90},
      {GDK_KEY_KP_Subtract, GDK_CONTROL_MASK, 80},
      {GDK_KEY_KP_0, GdkModifierType(GDK_CONTROL_MASK | GDK_LOCK_MASK), 100},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(gdk_keyval_name(s.key));
    Press(s.key, s.modifiers);
    EXPECT_EQ(browser->ZoomPercent(), s.percent);
    EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(view()), s.percent / 100.0);
    // The page is laid out for the zoomed width: CSS pixels are larger.
    EXPECT_TRUE(RunUntil([&] { return std::abs(InnerWidth() - normal_width * 100 / s.percent) <= 1; }))
        << InnerWidth() << " CSS px at " << s.percent << " %, " << normal_width << " at 100 %";
    GtkWidget* notice = WithRole(browser->Widget(), ATK_ROLE_NOTIFICATION);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(gtk_widget_is_visible(notice));
    EXPECT_EQ(gtk_label_get_text(GTK_LABEL(notice)), "Zoom " + std::to_string(s.percent) + " %");
  }
  // Other keys with Ctrl are not the browser's.
  EXPECT_FALSE(browser->WindowKeyPressed(Key(GDK_KEY_1, GDK_CONTROL_MASK)));
  EXPECT_FALSE(browser->WindowKeyPressed(Key(GDK_KEY_minus)));
}

TEST_F(FindAndZoom, TheZoomHoldsForTheNextPageAndAFreshProcess) {
  Show(kWidthPage);
  const int normal_width = NormalWidth();
  Press(GDK_KEY_plus, GDK_CONTROL_MASK);
  Press(GDK_KEY_plus, GDK_CONTROL_MASK);
  ASSERT_EQ(browser->ZoomPercent(), 120);
  const int zoomed_width = normal_width * 100 / 120;
  Show(kWidthPage);
  EXPECT_NEAR(InnerWidth(), zoomed_width, 1);

  // The page's process crashes; the next page comes on a fresh one.
  LoadWatcher loads(view());
  for (pid_t pid : DescendantsNamed("WebKitWebProcess")) kill(pid, SIGKILL);
  ASSERT_TRUE(loads.WaitForFinished());  // the page saying so
  Show(kWidthPage);
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(view()), 1.2);
  EXPECT_NEAR(InnerWidth(), zoomed_width, 1);
}

void Scroll(GtkWidget* widget, GdkScrollDirection direction, double dy = 0) {
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  event->scroll.direction = direction;
  event->scroll.delta_y = dy;
  event->scroll.state = GDK_CONTROL_MASK;
  event->scroll.x = event->scroll.y = 20;
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

TEST_F(FindAndZoom, CtrlWithTheWheelZooms) {
  Show(kWidthPage);
  GtkWidget* page = GTK_WIDGET(view());
  Scroll(page, GDK_SCROLL_UP);
  EXPECT_EQ(browser->ZoomPercent(), 110);
  Scroll(page, GDK_SCROLL_DOWN);
  Scroll(page, GDK_SCROLL_DOWN);
  EXPECT_EQ(browser->ZoomPercent(), 90);
  // Fine steps add up to a whole one.
  Scroll(page, GDK_SCROLL_SMOOTH, -0.5);
  EXPECT_EQ(browser->ZoomPercent(), 90);
  Scroll(page, GDK_SCROLL_SMOOTH, -0.5);
  EXPECT_EQ(browser->ZoomPercent(), 100);
}

// A page whose script holds its process answers no search; leaving it ends the process, and
// WebKitGTK 2.50 then answers what it was asked as finding nothing, the count first. Those
// answers must not count for the next page's search.
TEST_F(FindAndZoom, ASearchLeftOnAStuckPageLeavesTheNextPageCounted) {
  Show("<p>tarn</p><script>addEventListener('load', () => setTimeout(() => { for (;;) {} }, 300))</script>");
  RunFor(800ms);  // its script has taken the process
  Press(GDK_KEY_f, GDK_CONTROL_MASK);
  ASSERT_TRUE(BarOpen());
  gtk_entry_set_text(GTK_ENTRY(Field()), "tarn");
  RunFor(500ms);
  EXPECT_EQ(CountText(), "") << "the stuck page answered";
  Show(kThreeWords);
  EXPECT_TRUE(Shows("first:Tarn", "1 of 3")) << Selected() << ", " << CountText();
  Press(GDK_KEY_Return);
  EXPECT_TRUE(Shows("second:TARN", "2 of 3")) << Selected() << ", " << CountText();
}

}  // namespace
