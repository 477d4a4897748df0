// A box belongs to the form whose event asked for it, whatever window is active: a screen
// reader's action, or the user working in another window, must not leave it free-standing.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "support/input.h"
#include "support/main_loop.h"
#include "support/test_form.h"
#include "toolkit/widgets/dialogs.h"
#include "toolkit/widgets/menus.h"
#include "toolkit/widgets/stdctrls.h"

namespace {

using namespace testing_support;

// Answers every message box as soon as it shows, noting the window it belongs to and whether
// it is modal. (The box runs a loop of its own, so the watch is a timer.)
class BoxWatch {
 public:
  BoxWatch() : source_(g_timeout_add(20, Check, this)) {}
  ~BoxWatch() { g_source_remove(source_); }
  BoxWatch(const BoxWatch&) = delete;
  BoxWatch& operator=(const BoxWatch&) = delete;

  struct Box {
    GtkWindow* parent;
    bool modal;
  };
  std::vector<Box> boxes;

 private:
  static gboolean Check(gpointer self) noexcept {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
      GtkWindow* window = GTK_WINDOW(item->data);
      if (!GTK_IS_MESSAGE_DIALOG(window) || !gtk_widget_get_mapped(GTK_WIDGET(window))) continue;
      static_cast<BoxWatch*>(self)->boxes.push_back(
          {gtk_window_get_transient_for(window), gtk_window_get_modal(window) != 0});
      gtk_widget_hide(GTK_WIDGET(window));
      gtk_dialog_response(GTK_DIALOG(window), tk::mbOK);
    }
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
  }
  guint source_;
};

// A form with a button, a field and a menu (Help > About), each asking for a box.
struct AskingForm {
  TestForm form;
  tk::TButton* button = form.Add<tk::TButton>({0, 0, 60, 24});
  tk::TEdit* edit = form.Add<tk::TEdit>({0, 30, 100, 24});
  tk::TMainMenu* menu = new tk::TMainMenu(&form);
  tk::TMenuItem* help = new tk::TMenuItem(&form);
  tk::TMenuItem* about = new tk::TMenuItem(&form);
  std::function<void()> ask = [] { tk::DialogService().MessageDialog(u"asked", tk::mtInformation, {tk::mbOK}, 0); };

  AskingForm() {
    menu->SetParent(&form);
    help->SetParent(menu);
    help->SetText(u"Help");
    about->SetParent(help);
    about->SetText(u"About");
    button->OnClick = [this](tk::Component*) { ask(); };
    about->OnClick = [this](tk::Component*) { ask(); };
    edit->OnKeyDown = [this](tk::Component*, std::uint16_t&, char16_t&, tk::ShiftState) { ask(); };
  }
};

TEST(DialogOwner, ABoxBelongsToTheFormWhoseEventAsksForItWhateverWindowIsActive) {
  AskingForm mine;
  AskingForm other;
  ASSERT_TRUE(mine.form.ShowAndWait());
  ASSERT_TRUE(other.form.ShowAndWait());
  // There is no window manager: the other window is made the active one by hand.
  gtk_window_present(other.form.Window());
  ASSERT_TRUE(RunUntil([&] { return gtk_window_is_active(other.form.Window()); }));

  const struct {
    const char* event;
    std::function<void()> raise;
  } cases[] = {
      {"a click", [&] { gtk_button_clicked(GTK_BUTTON(mine.button->Widget())); }},
      {"a menu item chosen from its drop-down", [&] { gtk_menu_item_activate(GTK_MENU_ITEM(mine.about->Widget())); }},
      {"a key in a field",
       [&] {
         gtk_widget_grab_focus(mine.edit->Widget());
         SendKey(mine.edit->Widget(), GDK_KEY_a);
       }},
      {"an exception a handler lets escape",
       [&] {
         mine.ask = [] { throw std::runtime_error("failed"); };
         gtk_button_clicked(GTK_BUTTON(mine.button->Widget()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    BoxWatch watch;
    c.raise();
    ASSERT_TRUE(RunUntil([&] { return !watch.boxes.empty(); }));
    EXPECT_EQ(watch.boxes.front().parent, mine.form.Window());
    EXPECT_TRUE(watch.boxes.front().modal);
  }
}

}  // namespace
