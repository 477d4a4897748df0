// Closing the main window, and a form sent again, on the real form and engine: a page the user
// typed into asks before the window goes and staying keeps it as it was; a stuck page never
// holds the window; a close request reaches the window with its menu open; a reload that
// would send a form again asks, and sends nothing unless told to, however long the user takes.
// The boxes are answered by a stand-in for the dialog service (a modal box cannot be answered
// from the test): it notes each question and gives the answer it was told.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "main_form.h"
#include "support/http_server.h"
#include "support/input.h"
#include "support/processes.h"
#include "toolkit/widgets/dialogs.h"

namespace {

using namespace testing_support;

// Answers each box with the next answer it was given, after the user's time to think (the box
// is modal: the loop runs meanwhile, as under a real box).
class ScriptedDialogs : public tk::IFMXDialogService {
 public:
  explicit ScriptedDialogs(std::chrono::milliseconds thinking = 0ms) : thinking_(thinking) {}
  void Answer(tk::DialogButton answer) { answers_.push_back(answer); }
  const std::vector<std::string>& Asked() const { return asked_; }

  tk::DialogButton MessageDialog(const tk::UString& text, tk::DialogType, tk::DialogButtons buttons, int) override {
    asked_.push_back(tk::ToUtf8(text));
    RunFor(thinking_);
    if (answers_.empty()) return buttons.Contains(tk::mbCancel) ? tk::mbCancel : tk::mbNo;
    const tk::DialogButton answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

 private:
  std::chrono::milliseconds thinking_;
  std::deque<tk::DialogButton> answers_;
  std::vector<std::string> asked_;
  const tk::ScopedOverride<tk::IFMXDialogService*> in_place_{tk::DialogServiceSlot(), this};
};

const std::string kLeaveQuestion = "Are you sure you want to leave this page?";
const std::string kSendAgainQuestion = "Send the form again?";

// A field the user types into; the page asks before it goes once it holds something.
const std::string kFormPage =
    "<textarea id=message autofocus style='position:fixed;inset:10px'></textarea><script>"
    "addEventListener('beforeunload', e => { if (message.value) { e.preventDefault(); e.returnValue = ''; } });"
    "</script>";

class Closing : public MainForm {
 protected:
  void SetUp() override {
    MainForm::SetUp();
    form->AddCloseListener([this] { closed = true; });
  }
  void Load(const std::string& path) {
    form->WebBrowser1->Navigate(tk::FromUtf8(server.Url(path)));
    ASSERT_TRUE(RunUntil([&] { return ViewUri(view()) == server.Url(path) && !webkit_web_view_is_loading(view()); }));
  }
  std::string Typed() { return Evaluate(view(), "message.value"); }

  HttpServer server;
  bool closed = false;
};

TEST_F(Closing, APageTypedIntoAsksBeforeTheWindowGoesAndStayingKeepsEverything) {
  server.Page("/form", kFormPage);
  Load("/form");
  ClickAt(form->WebBrowser1->Widget(), 40, 40);
  for (const guint key : {GDK_KEY_h, GDK_KEY_i}) SendKey(form->WebBrowser1->Widget(), key);
  ASSERT_TRUE(RunUntil([&] { return Typed() == "hi"; }));

  ScriptedDialogs dialogs(300ms);
  dialogs.Answer(tk::mbNo);
  form->Close();
  ASSERT_TRUE(RunUntil([&] { return !dialogs.Asked().empty(); }));
  RunFor(1s);
  EXPECT_EQ(dialogs.Asked(), std::vector<std::string>{kLeaveQuestion});
  EXPECT_FALSE(closed);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(form->Window())));
  EXPECT_EQ(Typed(), "hi") << "the page is as the user left it";

  dialogs.Answer(tk::mbYes);
  form->Close();
  EXPECT_TRUE(RunUntil([&] { return closed; }, 5s));
  EXPECT_EQ(dialogs.Asked(), (std::vector<std::string>{kLeaveQuestion, kLeaveQuestion}));
}

TEST_F(Closing, APageTheUserNeverActedInGoesWithoutAQuestion) {
  server.Page("/asks",
              "<script>addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = ''; })"
              "</script>");
  Load("/asks");
  ScriptedDialogs dialogs;
  form->Close();
  EXPECT_TRUE(RunUntil([&] { return closed; }, 5s));
  EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(Closing, AStuckPageNeverHoldsTheWindow) {
  server.Page("/stuck", "<script>addEventListener('load', () => setTimeout(() => { for (;;) {} }, 100))</script>");
  Load("/stuck");
  RunFor(500ms);  // its script has the process
  const std::vector<pid_t> before = DescendantsNamed("WebKitWebProcess");
  ScriptedDialogs dialogs;
  const auto start = std::chrono::steady_clock::now();
  form->Close();
  ASSERT_TRUE(RunUntil([&] { return closed; }, 5s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_TRUE(dialogs.Asked().empty());
  const std::vector<pid_t> after = DescendantsNamed("WebKitWebProcess");
  EXPECT_LT(after.size(), before.size()) << "the stuck page's process was not ended";
}

TEST_F(Closing, ACloseRequestWithTheMenuOpenReachesTheWindow) {
  ClickAt(form->MenuItemFile->Widget(), 5, 5);  // as the user opens it
  GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(form->MenuItemFile->Widget()));
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_mapped(menu); }));
  // The menu's own window holds the grab: GTK would drop the window's delete event.
  GtkWidget* grab = gtk_window_group_get_current_grab(gtk_window_get_group(form->Window()));
  ASSERT_TRUE(grab && gtk_widget_get_toplevel(grab) != GTK_WIDGET(form->Window()));
  // What the window manager's close button sends, through GDK's own dispatch.
  const tk::GPtr<GdkEvent> event(gdk_event_new(GDK_DELETE));
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(form->Window()))));
  gdk_display_put_event(gdk_display_get_default(), event.get());
  EXPECT_TRUE(RunUntil([&] { return closed; }, 5s));
  EXPECT_FALSE(gtk_widget_get_mapped(menu));
}

class FormSentAgain : public Closing {
 protected:
  void SetUp() override {
    Closing::SetUp();
    server.Page("/form", "<form method=post action=/order><input name=item value=tea></form>");
    server.Page("/order", "<p>ordered</p>");
    Load("/form");
    Evaluate(view(), "document.forms[0].submit(); undefined");
    ASSERT_TRUE(RunUntil([&] { return ShownText(view()) == "ordered" && !webkit_web_view_is_loading(view()); }));
    ASSERT_EQ(server.RequestCount("/order"), 1);
  }
};

TEST_F(FormSentAgain, AReloadAsksAndSendsNothingUnlessToldHoweverLongTheUserTakes) {
  std::set<pid_t> processes;
  for (const pid_t pid : DescendantsNamed("WebKitWebProcess")) processes.insert(pid);
  {
    // Longer than the process watch gives a command: the process waits for the user, it is not stuck.
    ScriptedDialogs dialogs(1500ms);
    dialogs.Answer(tk::mbNo);
    form->WebBrowser1->Reload();
    ASSERT_TRUE(RunUntil([&] { return !dialogs.Asked().empty(); }));
    RunFor(2500ms);
    EXPECT_EQ(dialogs.Asked(), std::vector<std::string>{kSendAgainQuestion});
    EXPECT_EQ(server.RequestCount("/order"), 1) << "the form was sent again";
    EXPECT_EQ(ShownText(view()), "ordered");
    const std::vector<pid_t> now = DescendantsNamed("WebKitWebProcess");
    for (const pid_t pid : processes)
      EXPECT_NE(std::find(now.begin(), now.end(), pid), now.end()) << "the page's process was ended";
  }
  ScriptedDialogs dialogs(1500ms);
  dialogs.Answer(tk::mbYes);
  form->WebBrowser1->Reload();
  EXPECT_TRUE(RunUntil([&] { return server.RequestCount("/order") == 2; }));
  EXPECT_EQ(dialogs.Asked(), std::vector<std::string>{kSendAgainQuestion});
}

}  // namespace
