// An element of the page in full screen fills the whole window: no menu bar and no control over
// it, a short notice on how to leave; leaving puts every control back in its exact place.
// (There is no window manager here, so the window itself keeps its size: the view fills it.)
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "main_form.h"
#include "support/input.h"
#include "support/recording_dialogs.h"

namespace {

using namespace testing_support;

struct Rect {
  int x, y, width, height;
  bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

// The widget's rectangle in its window's coordinates.
Rect RectOf(GtkWidget* widget) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
  return {x, y, allocation.width, allocation.height};
}

// Every visible label in the widget's tree whose text holds fragment.
void FindLabels(GtkWidget* widget, const std::string& fragment, std::vector<GtkWidget*>& found) {
  if (GTK_IS_LABEL(widget) && gtk_widget_is_visible(widget) &&
      std::string(gtk_label_get_text(GTK_LABEL(widget))).find(fragment) != std::string::npos)
    found.push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child; child = child->next) FindLabels(GTK_WIDGET(child->data), fragment, found);
    g_list_free(children);
  }
}

class FullScreen : public MainForm {
 protected:
  void SetUp() override {
    MainForm::SetUp();
    form->WebBrowser1->LoadFromStrings(
        u"<style>*{margin:0} #v{width:200px;height:100px;background:#c04040}</style>"
        u"<div id=v></div>",
        u"http://127.0.0.1/");
    ASSERT_TRUE(WaitForLoads());
  }
  // The rectangle of every control and of the menu bar, by name, and the window's size.
  std::map<std::string, Rect> Layout() {
    std::map<std::string, Rect> layout;
    const struct {
      const char* name;
      GtkWidget* widget;
    } parts[] = {{"WebBrowser1", form->WebBrowser1->Widget()},
                 {"ButtonGo", form->ButtonGo->Widget()},
                 {"Edit1", form->Edit1->Widget()},
                 {"ButtonReload", form->ButtonReload->Widget()},
                 {"ButtonBack", form->ButtonBack->Widget()},
                 {"ButtonForward", form->ButtonForward->Widget()},
                 {"ButtonStop", form->ButtonStop->Widget()},
                 {"ButtonHome", form->ButtonHome->Widget()},
                 {"MainMenu1", form->MainMenu1->Widget()}};
    for (const auto& part : parts) layout[part.name] = RectOf(part.widget);
    int width = 0, height = 0;
    gtk_window_get_size(form->Window(), &width, &height);
    layout["window"] = {0, 0, width, height};
    return layout;
  }
  std::string FullScreenElement() {
    return Evaluate(view(), "String(document.fullscreenElement && document.fullscreenElement.id)");
  }
  void Enter() {
    // A script run by the view counts as the user's gesture, which full screen needs. (A click
    // through the X server does not here: under Xvfb WebKit finds the click's time too old.)
    form->WebBrowser1->EvaluateJavaScript(u"v.requestFullscreen()");
    ASSERT_TRUE(RunUntil([&] { return FullScreenElement() == "v"; }));
    // The form has rearranged itself once the view fills the window.
    GtkWidget* window = GTK_WIDGET(form->Window());
    ASSERT_TRUE(RunUntil([&] {
      const Rect view_rect = RectOf(form->WebBrowser1->Widget());
      return view_rect.y == 0 && view_rect.height == gtk_widget_get_allocated_height(window);
    }));
  }
  std::vector<GtkWidget*> Notices() {
    std::vector<GtkWidget*> found;
    FindLabels(GTK_WIDGET(form->Window()), "Esc", found);
    return found;
  }

  RecordingDialogs dialogs;
};

TEST_F(FullScreen, TheElementFillsTheWholeWindowWithNothingOverIt) {
  Enter();
  GtkWidget* window = GTK_WIDGET(form->Window());
  const Rect whole{0, 0, gtk_widget_get_allocated_width(window), gtk_widget_get_allocated_height(window)};
  EXPECT_EQ(RectOf(form->WebBrowser1->Widget()), whole);
  EXPECT_FALSE(gtk_widget_is_visible(form->MainMenu1->Widget()));
  for (tk::Control* control :
       {static_cast<tk::Control*>(form->ButtonGo), static_cast<tk::Control*>(form->Edit1),
        static_cast<tk::Control*>(form->ButtonReload), static_cast<tk::Control*>(form->ButtonBack),
        static_cast<tk::Control*>(form->ButtonForward), static_cast<tk::Control*>(form->ButtonStop),
        static_cast<tk::Control*>(form->ButtonHome)})
    EXPECT_FALSE(gtk_widget_is_visible(control->Widget())) << control->Name();
  // The page sees a viewport of the whole window, and its element fills it.
  EXPECT_EQ(Evaluate(view(), "innerWidth + 'x' + innerHeight"),
            std::to_string(whole.width) + "x" + std::to_string(whole.height));
  EXPECT_EQ(Evaluate(view(), "const r = v.getBoundingClientRect(); r.width + 'x' + r.height"),
            std::to_string(whole.width) + "x" + std::to_string(whole.height));
}

TEST_F(FullScreen, ANoticeSaysHowToLeaveAndFades) {
  Enter();
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_TRUE(gtk_widget_get_mapped(Notices().front()));
  EXPECT_TRUE(RunUntil([&] { return Notices().empty(); }, 10s));
  EXPECT_EQ(FullScreenElement(), "v");
}

TEST_F(FullScreen, LeavingPutsEveryControlBackInItsExactPlace) {
  const std::map<std::string, Rect> before = Layout();
  const struct {
    const char* how;
    std::function<void()> leave;
  } ways[] = {
      {"Escape", [&] { SendKey(form->WebBrowser1->Widget(), GDK_KEY_Escape); }},
      {"the page's exitFullscreen", [&] { form->WebBrowser1->EvaluateJavaScript(u"document.exitFullscreen()"); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    Enter();
    way.leave();
    ASSERT_TRUE(RunUntil([&] { return FullScreenElement() == "null" && Layout() == before; }));
    EXPECT_TRUE(gtk_widget_is_visible(form->MainMenu1->Widget()));
    EXPECT_TRUE(Notices().empty());
  }
  EXPECT_TRUE(dialogs.Shown().empty());
}

}  // namespace
