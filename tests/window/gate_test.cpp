// The one way in for the layer's commands, on the real main form: in a dry run every public
// command of the controls, the form, the application and the dialog service is noted and none
// of it happens (no load, no zoom, no box, no close, no click); and what a handler stands for
// follows from what it asked: a Go handler that puts https:// before the field's text binds no
// key, while Home still does.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "main_form.h"
#include "support/http_server.h"
#include "support/input.h"
#include "support/recording_dialogs.h"
#include "toolkit/core/dryrun.h"
#include "toolkit/widgets/application.h"

namespace {

using namespace testing_support;
using tk::Act;

// Every box that comes up over the window (the print box, a message box of GTK's own): answered
// Cancel at once and counted, so that one let through cannot hold the test.
class BoxWatch {
 public:
  BoxWatch() { source_ = g_timeout_add(50, &BoxWatch::Look, this); }
  ~BoxWatch() { g_source_remove(source_); }
  BoxWatch(const BoxWatch&) = delete;
  BoxWatch& operator=(const BoxWatch&) = delete;
  const std::vector<std::string>& Seen() const { return seen_; }

 private:
  static gboolean Look(gpointer self) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
      if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
        const char* title = gtk_window_get_title(GTK_WINDOW(w->data));
        static_cast<BoxWatch*>(self)->seen_.push_back(title ? title : "");
        gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
      }
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
  }
  guint source_;
  std::vector<std::string> seen_;
};

class CommandGate : public MainForm {
 protected:
  void SetUp() override {
    MainForm::SetUp();
    for (const char* path : {"/first", "/page", "/other", "/after"}) server.Page(path, "<p>a page</p>");
    for (const char* path : {"/first", "/page", "/other"}) {
      form->WebBrowser1->Navigate(tk::FromUtf8(server.Url(path)));
      ASSERT_TRUE(WaitForLoads());
    }
    form->WebBrowser1->GoBack();  // a page either way in the history
    ASSERT_TRUE(WaitForLoads());
    ASSERT_EQ(ViewUri(view()), server.Url("/page"));
  }
  HttpServer server;
};

TEST_F(CommandGate, InADryRunEveryCommandIsNotedAndNoneHappens) {
  tk::TWebBrowser* browser = form->WebBrowser1;
  RecordingDialogs dialogs;
  BoxWatch boxes;
  browser->ZoomIn();
  form->Edit1->SetText(u"kept");
  gtk_widget_grab_focus(GTK_WIDGET(view()));
  int reload_clicks = 0;
  form->ButtonReload->OnClick = [&, handler = form->ButtonReload->OnClick](tk::Component* sender) {
    ++reload_clicks;
    handler(sender);
  };
  ViewObserver observer(view());
  const std::size_t requests = server.Requests().size();

  const struct {
    const char* what;
    Act act;
    const tk::Component* target;
    std::function<void()> call;
  } commands[] = {
      {"Navigate", Act::Navigate, browser, [&] { browser->Navigate(tk::FromUtf8(server.Url("/dry"))); }},
      {"GoBack", Act::GoBack, browser, [&] { browser->GoBack(); }},
      {"GoForward", Act::GoForward, browser, [&] { browser->GoForward(); }},
      {"Reload", Act::Reload, browser, [&] { browser->Reload(); }},
      {"Stop", Act::Stop, browser, [&] { browser->Stop(); }},
      {"LoadFromStrings", Act::LoadMarkup, browser, [&] { browser->LoadFromStrings(u"<p>dry</p>", u""); }},
      {"EvaluateJavaScript", Act::RunScript, browser, [&] { browser->EvaluateJavaScript(u"window.dry = 'ran'"); }},
      {"Print", Act::Print, browser, [&] { browser->Print(); }},
      {"ZoomIn", Act::ZoomIn, browser, [&] { browser->ZoomIn(); }},
      {"ZoomOut", Act::ZoomOut, browser, [&] { browser->ZoomOut(); }},
      {"ZoomReset", Act::ZoomReset, browser, [&] { browser->ZoomReset(); }},
      {"Close", Act::Close, form.get(), [&] { form->Close(); }},
      {"Show", Act::Show, form.get(), [&] { form->Show(); }},
      {"Terminate", Act::Terminate, tk::Application, [&] { tk::Application->Terminate(); }},
      {"MessageDialog", Act::Message, nullptr,
       [&] {
         tk::DialogService().MessageDialog(u"dry", tk::mtConfirmation, {tk::mbYes, tk::mbNo}, 0);
       }},
      {"SetText", Act::SetText, form->Edit1, [&] { form->Edit1->SetText(u"dry"); }},
      {"SelectAll", Act::SelectAll, form->Edit1, [&] { form->Edit1->SelectAll(); }},
      {"SetFocus", Act::Focus, form->Edit1, [&] { form->Edit1->SetFocus(); }},
      {"a button's Click", Act::Click, form->ButtonReload, [&] { form->ButtonReload->Click(); }},
      {"a menu item's Click", Act::Click, form->MenuItemAbout, [&] { form->MenuItemAbout->Click(); }},
  };
  std::set<Act> noted;
  for (const auto& command : commands) {
    SCOPED_TRACE(command.what);
    tk::DryRun run;
    command.call();
    ASSERT_EQ(run.Noted().size(), 1u);
    EXPECT_EQ(run.Noted()[0].act, command.act);
    EXPECT_EQ(run.Noted()[0].target, command.target);
    noted.insert(command.act);
  }
  EXPECT_EQ(noted.size(), static_cast<std::size_t>(tk::kActCount)) << "a command of the layer not tried here";

  // What would show at once.
  EXPECT_EQ(browser->ZoomPercent(), 110);
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(view()), 1.1);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(form->Window())));
  EXPECT_EQ(form->Edit1->Text(), u"kept");
  EXPECT_FALSE(gtk_editable_get_selection_bounds(GTK_EDITABLE(form->Edit1->Widget()), nullptr, nullptr));
  EXPECT_EQ(gtk_window_get_focus(form->Window()), GTK_WIDGET(view()));
  EXPECT_EQ(Evaluate(view(), "String(window.dry)"), "undefined");
  // What would come later (clicks run from the event loop, loads from the web process) would
  // come before a load asked for after them.
  browser->Navigate(tk::FromUtf8(server.Url("/after")));
  ASSERT_TRUE(WaitForLoads());
  EXPECT_EQ(observer.Navigations(), std::vector<std::string>{server.Url("/after")});
  EXPECT_EQ(std::vector<std::string>(server.Requests().begin() + static_cast<std::ptrdiff_t>(requests),
                                     server.Requests().end()),
            std::vector<std::string>{"/after"});
  EXPECT_EQ(reload_clicks, 0);
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_TRUE(boxes.Seen().empty()) << boxes.Seen().front();
}

// The Go button's handler navigates to an address made of the field's text, which no key runs;
// Home's, to a fixed address, is what Alt+Home runs, though Go comes first in the form.
TEST_F(CommandGate, AGoHandlerThatPrefixesTheFieldsTextBindsNoKeyWhileHomeStillDoes) {
  ViewObserver observer(view(), /*block_navigation=*/true);
  form->ButtonGo->OnClick = [&](tk::Component*) { form->WebBrowser1->Navigate(u"https://" + form->Edit1->Text()); };
  form->Edit1->SetText(u"example.org");
  gtk_widget_grab_focus(GTK_WIDGET(view()));
  SendKey(form->WebBrowser1->Widget(), GDK_KEY_Home, GDK_MOD1_MASK);
  ASSERT_TRUE(RunUntil([&] { return !observer.Navigations().empty(); }));
  EXPECT_EQ(observer.Navigations(), std::vector<std::string>{tk::ToUtf8(std::u16string(HomePageUrl))});
}

// Terminate noted in a dry run leaves the application's loop running: what comes after it in the
// loop still runs.
TEST(CommandGateInTheApplication, TerminateInADryRunLeavesTheLoopRunning) {
  static bool ran_on;  // static: a source left behind by a failure must find it still there
  ran_on = false;
  tk::Application->CreateForm(Form1);
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer) -> gboolean {
        {
          tk::DryRun run;
          tk::Application->Terminate();
        }
        g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer) -> gboolean {
              ran_on = true;
              tk::Application->Terminate();
              return G_SOURCE_REMOVE;
            },
            nullptr, nullptr);
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
  tk::Application->Run();
  EXPECT_TRUE(ran_on);
}

}  // namespace
