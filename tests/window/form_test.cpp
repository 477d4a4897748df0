/*
 * Compares the main form with a table of expected controls, both as it opens and after resizing.
 * Each control is checked at two levels: the properties the toolkit reports, and the place GTK
 * really gave its widget within the client area. The resize tests reuse the same table, shifting a
 * copy of each entry by what its anchors call for. The remaining tests follow the Tab key, walk
 * GTK's own menu tree and read pixels from the window.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_form.h"
#include "support/input.h"

namespace {

using namespace testing_support;
using tk::Anchor;

// GTK returns null for a widget without a tooltip. Mapping that to an empty string lets it compare
// equal to an empty hint, as for the browser view.
std::string Tooltip(GtkWidget* widget) {
  char* text = gtk_widget_get_tooltip_text(widget);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

// Only the size is kept from GTK's allocation. The position is replaced by the widget's own origin
// translated into the area, so it can be compared with the form's bounds whatever lies around the
// area.
GtkAllocation AllocationInClientArea(const tk::Control& control, GtkWidget* area) {
  GtkAllocation a;
  gtk_widget_get_allocation(control.Widget(), &a);
  gtk_widget_translate_coordinates(control.Widget(), area, 0, 0, &a.x, &a.y);
  return a;
}

struct Expected {
  const char* name;
  std::string_view class_name;
  tk::Bounds bounds;
  tk::Anchors anchors;
  std::u16string text;
  std::u16string hint;
  int tab_order;
};

const tk::Anchors kLeftTop{Anchor::Left, Anchor::Top};

// The overlaps are part of the expected layout: ButtonBack ends at 33 while ButtonForward starts
// at 32. The view likewise reaches past the 484 by 366 client area, to 489 across and 24 + 345 =
// 369 down.
const std::vector<Expected> kControls = {
    {"ButtonBack", "TButton", {0, 0, 33, 22}, kLeftTop, u"<<", u"Back", 5},
    {"ButtonForward", "TButton", {32, 0, 33, 22}, kLeftTop, u">>", u"Forward", 6},
    {"ButtonReload", "TButton", {64, 0, 49, 22}, kLeftTop, u"Reload", u"Web reload", 4},
    {"ButtonStop", "TButton", {112, 0, 41, 22}, kLeftTop, u"Stop", u"Web load stop", 7},
    {"ButtonHome", "TButton", {152, 0, 41, 22}, kLeftTop, u"Home", u"Go to Homepage", 8},
    {"Edit1", "TEdit", {192, 0, 249, 22}, {Anchor::Left, Anchor::Top, Anchor::Right}, u"", u"Input URL", 2},
    {"ButtonGo", "TButton", {440, 0, 48, 22}, {Anchor::Top, Anchor::Right}, u"Go", u"Go to URL", 1},
    {"WebBrowser1",
     "TWebBrowser",
     {0, 24, 489, 345},
     {Anchor::Left, Anchor::Top, Anchor::Right, Anchor::Bottom},
     u"",
     u"",
     -1},
};

// Null stands both for a name that is not found and for a component that is not a control.
tk::Control* ControlNamed(TForm1& form, const std::string& name) {
  for (tk::Component* c : form.Components())
    if (c->Name() == name) return dynamic_cast<tk::Control*>(c);
  return nullptr;
}

// Controls that are neither button nor field give an empty text, which is what the table holds for
// the browser view.
std::u16string TextOf(tk::Control* control) {
  if (auto* button = dynamic_cast<tk::TButton*>(control)) return button->Text();
  if (auto* edit = dynamic_cast<tk::TEdit*>(control)) return edit->Text();
  return u"";
}

using MainFormLayout = MainForm;

TEST_F(MainFormLayout, WindowMatchesItsDescription) {
  EXPECT_EQ(form->Caption(), u"Tarnwick");
  EXPECT_STREQ(gtk_window_get_title(form->Window()), "Tarnwick");
  EXPECT_EQ(form->Left(), 0);
  EXPECT_EQ(form->Top(), 0);
  EXPECT_EQ(form->ClientWidth(), 484);
  EXPECT_EQ(form->ClientHeight(), 366);
  EXPECT_EQ(form->FormFactor.Width, 320);
  EXPECT_EQ(form->FormFactor.Height, 480);
  EXPECT_EQ(form->FormFactor.Devices, tk::Set<tk::FormFactorDevice>{tk::FormFactorDevice::Desktop});
  // The eight controls of the table, the main menu and its seven items.
  EXPECT_EQ(form->Components().size(), 16u);
  EXPECT_EQ(form->Edit1->TextPrompt(), u"Input URL");
  EXPECT_EQ(form->Edit1->Touch.InteractiveGestures,
            (tk::InteractiveGestures{tk::InteractiveGesture::LongTap, tk::InteractiveGesture::DoubleTap}));
}

TEST_F(MainFormLayout, ControlsKeepTheirExactPlacesTextsHintsAndTabOrder) {
  for (const Expected& e : kControls) {
    SCOPED_TRACE(e.name);
    tk::Control* control = ControlNamed(*form, e.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->ClassName(), e.class_name);
    EXPECT_EQ(control->Parent(), form.get());
    EXPECT_EQ(control->BoundsRect(), e.bounds);
    EXPECT_FALSE(control->SizePlatformDefault());
    EXPECT_EQ(control->Anchors(), e.anchors);
    EXPECT_EQ(TextOf(control), e.text);
    EXPECT_EQ(control->Hint(), e.hint);
    EXPECT_EQ(Tooltip(control->Widget()), tk::ToUtf8(e.hint));
    EXPECT_EQ(control->TabOrder(), e.tab_order);
    const GtkAllocation a = AllocationInClientArea(*control, form->ClientWidget());
    EXPECT_EQ(a.x, e.bounds.x);
    EXPECT_EQ(a.y, e.bounds.y);
    EXPECT_EQ(a.width, e.bounds.width);
    EXPECT_EQ(a.height, e.bounds.height);
  }
}

TEST_F(MainFormLayout, TabMovesFocusInTabOrder) {
  std::vector<std::string> order;
  // Starts at the control with the lowest tab order, 1. Each turn records the focus before it
  // sends Tab, so seven turns cover the seven controls with an order of 1 or more; the gap at 3
  // does not matter.
  gtk_widget_grab_focus(form->ButtonGo->Widget());
  for (int i = 0; i < 7; ++i) {
    GtkWidget* focus = gtk_window_get_focus(form->Window());
    for (tk::Component* c : form->Components())
      if (auto* control = dynamic_cast<tk::Control*>(c); control && control->Widget() == focus)
        order.push_back(c->Name());
    SendKey(form->Edit1->Widget(), GDK_KEY_Tab);
  }
  EXPECT_THAT(order, testing::ElementsAre("ButtonGo", "Edit1", "ButtonReload", "ButtonBack", "ButtonForward",
                                          "ButtonStop", "ButtonHome"));
}

struct MenuNode {
  std::string label;
  std::vector<MenuNode> items;
  // The defaulted comparison goes through the nested vectors too, so one check covers the whole
  // tree.
  bool operator==(const MenuNode&) const = default;
};

// Works on the menu bar and, by recursion, on each submenu, since both are containers of menu
// items. An item without a submenu becomes a leaf with an empty list.
std::vector<MenuNode> GtkMenuTree(GtkWidget* shell) {
  std::vector<MenuNode> nodes;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* l = children; l; l = l->next) {
    GtkMenuItem* item = GTK_MENU_ITEM(l->data);
    EXPECT_FALSE(gtk_menu_item_get_use_underline(item));
    EXPECT_EQ(gtk_menu_item_get_accel_path(item), nullptr);
    GtkWidget* submenu = gtk_menu_item_get_submenu(item);
    nodes.push_back({gtk_menu_item_get_label(item), submenu ? GtkMenuTree(submenu) : std::vector<MenuNode>{}});
  }
  // Frees the list alone; the items still belong to their menu.
  g_list_free(children);
  return nodes;
}

TEST_F(MainFormLayout, MenuTreeIsFileEditHelp) {
  const std::vector<MenuNode> expected = {
      {"File", {{"Exit", {}}}},
      {"Edit", {{"Set Page HTML Source", {}}, {"Disable Browser Right Click", {}}}},
      {"Help", {{"About", {}}}},
  };
  EXPECT_EQ(GtkMenuTree(form->MainMenu1->Widget()), expected);
  // The menu bar is a sibling of the client area, not a child, so its height takes no part in the
  // controls' positions.
  EXPECT_EQ(gtk_widget_get_parent(form->MainMenu1->Widget()), gtk_widget_get_parent(form->ClientWidget()));

  EXPECT_EQ(form->MenuItemFile->Parent(), form->MainMenu1);
  EXPECT_EQ(form->MenuItemExit->Parent(), form->MenuItemFile);
  EXPECT_EQ(form->MenuItemSetSource->Parent(), form->MenuItemEdit);
  EXPECT_EQ(form->MenuItemDisableRightClick->Parent(), form->MenuItemEdit);
  EXPECT_EQ(form->MenuItemAbout->Parent(), form->MenuItemHelp);
  // The top items just open their submenus, so they carry no handler, while the items below them
  // run commands.
  for (tk::TMenuItem* top : {form->MenuItemFile, form->MenuItemEdit, form->MenuItemHelp}) {
    EXPECT_FALSE(top->Locked);
    EXPECT_FALSE(top->OnClick);
  }
  for (tk::TMenuItem* item :
       {form->MenuItemExit, form->MenuItemSetSource, form->MenuItemDisableRightClick, form->MenuItemAbout}) {
    EXPECT_TRUE(item->Locked);
    EXPECT_TRUE(item->OnClick);
  }
}

void ResizeClientArea(TForm1& form, int width, int height) {
  form.SetClientWidth(width);
  form.SetClientHeight(height);
  ASSERT_TRUE(RunUntil([&] {
    GtkAllocation a;
    gtk_widget_get_allocation(form.WebBrowser1->Widget(), &a);
    return form.ClientWidth() == width && form.ClientHeight() == height;
  }));
  // The form can report its new size before GTK has laid out the children, whose allocations the
  // callers read next.
  RunFor(50ms);
}

TEST_F(MainFormLayout, WideningStretchesTheFieldAndTheViewAndMovesOnlyGo) {
  ResizeClientArea(*form, 484 + 100, 366);
  for (const Expected& e : kControls) {
    SCOPED_TRACE(e.name);
    tk::Bounds want = e.bounds;
    const std::string name = e.name;
    // Anchored to both sides, these two absorb the extra width: the field grows from 249 to 349,
    // the view from 489 to 589. Go is anchored to the right but not the left, so it keeps its
    // width and moves from 440 to 540.
    if (name == "Edit1" || name == "WebBrowser1") want.width += 100;
    if (name == "ButtonGo") want.x += 100;
    tk::Control* control = ControlNamed(*form, e.name);
    EXPECT_EQ(control->BoundsRect(), want);
    const GtkAllocation a = AllocationInClientArea(*control, form->ClientWidget());
    EXPECT_EQ(a.x, want.x);
    EXPECT_EQ(a.width, want.width);
  }
}

TEST_F(MainFormLayout, MakingTallerGrowsOnlyTheView) {
  ResizeClientArea(*form, 484, 366 + 80);
  for (const Expected& e : kControls) {
    SCOPED_TRACE(e.name);
    tk::Bounds want = e.bounds;
    // The view alone is anchored to the bottom as well as the top, so it takes all the extra
    // height, from 345 to 425.
    if (std::string(e.name) == "WebBrowser1") want.height += 80;
    tk::Control* control = ControlNamed(*form, e.name);
    EXPECT_EQ(control->BoundsRect(), want);
    const GtkAllocation a = AllocationInClientArea(*control, form->ClientWidget());
    EXPECT_EQ(a.y, want.y);
    EXPECT_EQ(a.height, want.height);
  }
}

}  // namespace

namespace {

using namespace testing_support;

TEST_F(MainFormLayout, ThePageShowsFromTheViewsFirstPixelRow) {
  form->WebBrowser1->LoadFromStrings(
      u"<body style='margin:0;background:#fff'><div style='height:4px;background:#f00'></div></body>", u"");
  ASSERT_TRUE(WaitForLoads());
  GtkWidget* view_widget = form->WebBrowser1->Widget();
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(form->Window()));
  int x = 0, y = 0;
  // The pixels are read from the top-level window, so the view's top edge, 100 pixels in from the
  // left, is first converted to that window's coordinates.
  gtk_widget_translate_coordinates(view_widget, GTK_WIDGET(form->Window()), 100, 0, &x, &y);
  // What the screen shows: the first and fourth rows red, the fifth white.
  auto pixel_at = [&](int dy) {
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, x, y + dy, 1, 1);
    const guchar* p = gdk_pixbuf_get_pixels(shot);
    // Packs the red, green and blue bytes into one number: 255, 0, 0 becomes 0xFF0000. The bytes
    // belong to the pixbuf, so they are read before it is released.
    const unsigned rgb = (p[0] << 16) | (p[1] << 8) | p[2];
    g_object_unref(shot);
    return rgb;
  };
  // Painting can lag behind the end of the load, hence the wait. The three rows together catch a
  // shift either way: one pixel too low leaves row 0 without red and row 4 red, one too high turns
  // row 3 white.
  ASSERT_TRUE(RunUntil([&] { return pixel_at(3) == 0xFF0000u; }));
  EXPECT_EQ(pixel_at(0), 0xFF0000u);
  EXPECT_EQ(pixel_at(4), 0xFFFFFFu);
}

}  // namespace
