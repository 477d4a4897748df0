/*
 * Drives the main window's menu items and command keys, and checks what reaches the page, the
 * dialog service and the event loop. Menu items are activated through GTK and keys are sent to the
 * web view; the outcome is read from an observer of the view's alerts and context menus, from
 * recorded dialogs, from the server's request counts and from the view's address. Effects arrive
 * through the event loop, so the tests wait for them before they compare. The exit test does
 * without the fixture and runs the application's own loop.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "main_form.h"
#include "support/http_server.h"
#include "support/input.h"
#include "support/recording_dialogs.h"
#include "toolkit/widgets/application.h"

namespace {

using namespace testing_support;

const std::string kAlert = "今のブラウザの表示ページで右クリックを禁止しました。リロードで設定は消えます。";

class Commands : public MainForm {
 protected:
  void SetUp() override {
    MainForm::SetUp();
    observer = std::make_unique<ViewObserver>(view());
    server.Page("/page", "<p>a page</p>");
    server.Page("/other", "<p>another page</p>");
  }
  void Choose(tk::TMenuItem* item) { gtk_menu_item_activate(GTK_MENU_ITEM(item->Widget())); }
  // Right-clicks the page and returns how many items the context menu would have (0: none).
  // A listener of the page's own counts the clicks, so that a click that never arrived cannot
  // pass for a menu that was refused.
  int RightClickMenuItems() {
    // The counter lives on the window object, so a new document starts without it and gets its own
    // listener, while a repeated call on the same document adds no second one. Listening in the
    // capture phase on the window puts it ahead of handlers on the elements below, so one of those
    // stopping the event cannot hide the click.
    const std::string clicks = Evaluate(view(),
                                        "if (window.rightClicks === undefined) {"
                                        "  window.rightClicks = 0;"
                                        "  addEventListener('contextmenu', () => ++window.rightClicks, true);"
                                        "}"
                                        "String(window.rightClicks)");
    // Taken before the click, so that a menu from an earlier click is not mistaken for a new one.
    const std::size_t menus = observer->ContextMenus().size();
    Click(form->WebBrowser1->Widget(), 3);
    // A non-fatal check, since gtest's fatal ones cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(RunUntil([&] { return Evaluate(view(), "String(window.rightClicks)") != clicks; }, 5s))
        << "the right-click did not reach the page";
    // A refused menu gives no signal of its own, so its absence is judged by waiting one second
    // after the page has seen the click.
    if (!RunUntil([&] { return observer->ContextMenus().size() > menus; }, 1s)) return 0;
    return observer->ContextMenus().back();
  }
  // The argument is the total number of alerts since the observer was made, not the number this
  // call adds.
  void DisableRightClick(std::size_t alerts_after) {
    Choose(form->MenuItemDisableRightClick);
    ASSERT_TRUE(RunUntil([&] { return observer->Alerts().size() == alerts_after; }));
  }
  void Load(const std::string& path) {
    form->WebBrowser1->Navigate(tk::FromUtf8(server.Url(path)));
    ASSERT_TRUE(WaitForLoads());
  }

  HttpServer server;
  std::unique_ptr<ViewObserver> observer;
};

TEST_F(Commands, DisableRightClickAnnouncesItAndTheMenuStaysAwayUntilTheDocumentGoes) {
  Load("/page");
  ASSERT_GT(RightClickMenuItems(), 0);

  DisableRightClick(1);
  EXPECT_EQ(observer->Alerts().back(), kAlert);
  EXPECT_EQ(RightClickMenuItems(), 0);

  // Each way of replacing the document brings the menu back.
  const struct {
    const char* how;
    std::function<void()> replace;
  } replacements[] = {
      {"Reload", [&] { Click(form->ButtonReload->Widget()); }},
      {"another page", [&] { form->WebBrowser1->Navigate(tk::FromUtf8(server.Url("/other"))); }},
      {"Set Page HTML Source", [&] { Choose(form->MenuItemSetSource); }},
  };
  // The first alert came before the loop and the observer keeps counting across documents, so the
  // three turns expect totals of 2, 3 and 4.
  std::size_t alerts = 1;
  for (const auto& r : replacements) {
    SCOPED_TRACE(r.how);
    DisableRightClick(++alerts);
    ASSERT_EQ(RightClickMenuItems(), 0);
    r.replace();
    ASSERT_TRUE(WaitForLoads());
    EXPECT_GT(RightClickMenuItems(), 0);
  }
}

TEST_F(Commands, DisableRightClickTwiceAlertsTwiceAndLeavesThePageAsOnce) {
  Load("/page");
  DisableRightClick(1);
  // Taken after the first command, so the comparison shows that a second one adds nothing further
  // to the document.
  const std::string html = Evaluate(view(), "document.documentElement.outerHTML");
  DisableRightClick(2);
  EXPECT_EQ(observer->Alerts(), (std::vector<std::string>{kAlert, kAlert}));
  EXPECT_EQ(Evaluate(view(), "document.documentElement.outerHTML"), html);
  EXPECT_EQ(ViewUri(view()), server.Url("/page"));
  EXPECT_EQ(RightClickMenuItems(), 0);
}

TEST_F(Commands, DisableRightClickWorksOnTheStartPage) {
  ASSERT_GT(RightClickMenuItems(), 0);
  DisableRightClick(1);
  EXPECT_EQ(observer->Alerts().back(), kAlert);
  EXPECT_EQ(RightClickMenuItems(), 0);
}

TEST_F(Commands, AboutShowsTheNameAndTheHomePageWithOneOkButton) {
  RecordingDialogs dialogs;
  // The text in the address field and the idle view serve as witnesses that the command neither
  // touches the field nor starts a load.
  form->Edit1->SetText(u"kept");
  Choose(form->MenuItemAbout);
  ASSERT_TRUE(RunUntil([&] { return !dialogs.Shown().empty(); }));
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  const ShownDialog& about = dialogs.Shown()[0];
  EXPECT_EQ(about.text, u"Tarnwick\n" + std::u16string(HomePageUrl));
  EXPECT_EQ(about.type, tk::mtInformation);
  EXPECT_EQ(about.buttons, tk::DialogButtons{tk::mbOK});
  EXPECT_EQ(about.help_context, 0);
  EXPECT_EQ(form->Edit1->Text(), u"kept");
  EXPECT_FALSE(webkit_web_view_is_loading(view()));
}

// The first command key finds out what each handler does by running it in a dry run: nothing
// any handler asks for may happen (a box, an alert, a page, the window closing).
TEST_F(Commands, TheFirstCommandKeyDoesWhatItsButtonDoesAndNothingElse) {
  RecordingDialogs dialogs;
  Load("/page");
  form->Edit1->SetText(u"kept");
  gtk_widget_grab_focus(GTK_WIDGET(view()));
  // Counted after the page has loaded, so the key must add exactly one request. If the dry run
  // really reloaded as well, the count would rise by two.
  const int requests = server.RequestCount("/page");
  SendKey(form->WebBrowser1->Widget(), GDK_KEY_F5);
  ASSERT_TRUE(WaitForLoads());
  EXPECT_EQ(server.RequestCount("/page"), requests + 1);
  EXPECT_EQ(ViewUri(view()), server.Url("/page"));
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_TRUE(observer->Alerts().empty());
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(form->Window())));
  EXPECT_EQ(form->Edit1->Text(), u"kept");
  EXPECT_EQ(gtk_window_get_focus(form->Window()), GTK_WIDGET(view()));

  // The address field's key: the focus, the whole text selected.
  SendKey(form->WebBrowser1->Widget(), GDK_KEY_l, GDK_CONTROL_MASK);
  EXPECT_EQ(gtk_window_get_focus(form->Window()), form->Edit1->Widget());
  // The field holds "kept", four characters, so a full selection runs from 0 to 4.
  int start = 0, end = 0;
  EXPECT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(form->Edit1->Widget()), &start, &end));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 4));
  EXPECT_EQ(ViewUri(view()), server.Url("/page"));
}

// Each key clicks the form's own button or menu item for it: its handler runs, with the button
// as its sender, from the event loop as a click's does.
TEST_F(Commands, EachKeyRunsTheHandlerOfItsButton) {
  RecordingDialogs dialogs;
  server.HeldPage("/held");
  Load("/page");
  // Two loads build the history the cases move through: /page behind, /other current.
  Load("/other");
  std::map<tk::Component*, int> clicks;
  std::vector<tk::Component*> senders;
  // Each wrapper copies the button's existing handler before the assignment replaces it, then
  // calls that copy, so the real command still runs after being counted. The button is captured by
  // value because the loop variable changes.
  for (tk::TButton* button : {form->ButtonBack, form->ButtonForward, form->ButtonReload, form->ButtonStop})
    button->OnClick = [&, handler = button->OnClick, button](tk::Component* sender) {
      ++clicks[button];
      senders.push_back(sender);
      handler(sender);
    };
  gtk_widget_grab_focus(GTK_WIDGET(view()));
  SendKey(form->WebBrowser1->Widget(), GDK_KEY_F5);  // the first command key: the dry run
  ASSERT_TRUE(WaitForLoads());
  // The warm-up F5 has left its own click in the records, along with whatever the dry run added,
  // so both start afresh here.
  clicks.clear();
  senders.clear();

  // The order matters, as each case starts where the one before ended: Back goes from /other to
  // /page, Forward returns to /other, and the two reloads stay there.
  const struct {
    const char* key;
    guint keyval;
    GdkModifierType modifiers;
    tk::TButton* button;
    std::string uri_after;
  } cases[] = {
      {"Alt+Left", GDK_KEY_Left, GDK_MOD1_MASK, form->ButtonBack, server.Url("/page")},
      {"Alt+Right", GDK_KEY_Right, GDK_MOD1_MASK, form->ButtonForward, server.Url("/other")},
      {"F5", GDK_KEY_F5, GdkModifierType(0), form->ButtonReload, server.Url("/other")},
      {"Ctrl+R", GDK_KEY_r, GDK_CONTROL_MASK, form->ButtonReload, server.Url("/other")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The Reload button serves two cases, so its count is compared with the value before the key:
    // 0 for F5, 1 for Ctrl+R.
    const int before = clicks[c.button];
    SendKey(form->WebBrowser1->Widget(), c.keyval, c.modifiers);
    ASSERT_TRUE(RunUntil([&] { return clicks[c.button] == before + 1; }));
    ASSERT_TRUE(WaitForLoads());
    EXPECT_EQ(ViewUri(view()), c.uri_after);
    EXPECT_EQ(senders.back(), c.button);
  }

  // Esc stops only what is loading: here nothing, so the Stop button's handler does not run.
  EXPECT_FALSE(webkit_web_view_is_loading(view()));
  EXPECT_FALSE(form->WebBrowser1->Stoppable());
  // The result of this key is checked further down, once the request for /held has arrived. By
  // then the loop has run long enough for a wrongly queued Stop click to be counted.
  SendKey(form->WebBrowser1->Widget(), GDK_KEY_Escape);
  form->WebBrowser1->Navigate(tk::FromUtf8(server.Url("/held")));
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount("/held") == 1; }))
      << testing::PrintToString(server.Requests()) << ViewUri(view()) << webkit_web_view_is_loading(view());
  EXPECT_EQ(clicks[form->ButtonStop], 0);
  SendKey(form->WebBrowser1->Widget(), GDK_KEY_Escape);
  ASSERT_TRUE(RunUntil([&] { return clicks[form->ButtonStop] == 1; }));
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(view()); }));
  // The load was stopped before the new page took over, so the view still names the page it had.
  EXPECT_EQ(ViewUri(view()), server.Url("/other"));
  // One click for each of the four cases; neither Escape nor the stopped load added to them.
  EXPECT_EQ(clicks[form->ButtonBack] + clicks[form->ButtonForward] + clicks[form->ButtonReload], 4);
  EXPECT_TRUE(dialogs.Shown().empty());
}

// GTK shows a menu item's shortcut beside its label, from the window's accelerator groups.
TEST_F(Commands, NoMenuItemHasAShortcut) {
  EXPECT_EQ(gtk_accel_groups_from_object(G_OBJECT(form->Window())), nullptr);
  for (tk::TMenuItem* item : {form->MenuItemFile, form->MenuItemExit, form->MenuItemEdit, form->MenuItemSetSource,
                              form->MenuItemDisableRightClick, form->MenuItemHelp, form->MenuItemAbout}) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item->Widget()));
    guint key = 0;
    GdkModifierType modifiers{};
    // A label of another kind has no accelerator to show, so key keeps its initial 0 and the check
    // below passes.
    if (GTK_IS_ACCEL_LABEL(label)) gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label), &key, &modifiers);
    EXPECT_EQ(key, 0u) << item->Name();
    EXPECT_EQ(gtk_menu_item_get_accel_path(GTK_MENU_ITEM(item->Widget())), nullptr) << item->Name();
  }
}

TEST(ExitCommand, EndsTheEventLoop) {
  tk::Application->CreateForm(Form1);
  // The item has to be activated while Run is going, so the call waits in an idle source; low
  // priority lets more urgent work go first. The callback captures nothing, as GLib takes a plain
  // function pointer, and reads the global form when it fires.
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer) -> gboolean {
        gtk_menu_item_activate(GTK_MENU_ITEM(Form1->MenuItemExit->Widget()));
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
  // Returns once the exit command has ended the loop. A command that failed to do so would show as
  // a hang here, not as a failed check.
  tk::Application->Run();
  EXPECT_EQ(Form1, nullptr);
}

}  // namespace
