#include "toolkit/web/webbrowser.h"

#include <gtest/gtest.h>

#include "support/http_server.h"
#include "support/main_loop.h"
#include "support/page.h"
#include "support/recording_dialogs.h"
#include "support/test_form.h"

namespace {

using namespace testing_support;

class BrowserInWindow : public testing::Test {
 protected:
  void SetUp() override {
    browser = form.Add<tk::TWebBrowser>({0, 0, 400, 300});
    ASSERT_TRUE(form.ShowAndWait());
  }
  WebKitWebView* view() const { return browser->View(); }
  std::string BodyText() { return ShownText(view()); }

  TestForm form;
  tk::TWebBrowser* browser = nullptr;
};

TEST_F(BrowserInWindow, MarkupIsShownWithNonAsciiTextIntact) {
  LoadWatcher loads(view());
  browser->LoadFromStrings(u"<p id=t>日本語 \U0001F600</p>", u"");
  ASSERT_TRUE(loads.WaitForFinished());
  EXPECT_EQ(Evaluate(view(), "document.getElementById('t').textContent"), "日本語 \xF0\x9F\x98\x80");
}

TEST_F(BrowserInWindow, ReloadShowsTheSameMarkupAgain) {
  LoadWatcher loads(view());
  browser->LoadFromStrings(u"<p>first markup</p>", u"");
  ASSERT_TRUE(loads.WaitForFinished(1));
  browser->Reload();
  ASSERT_TRUE(loads.WaitForFinished(2));
  EXPECT_EQ(BodyText(), "first markup");
}

TEST_F(BrowserInWindow, ReloadAfterLeavingTheMarkupReloadsThePageShown) {
  HttpServer server;
  server.Page("/next", "<p>next page</p>");
  LoadWatcher loads(view());
  browser->LoadFromStrings(u"<a id=a href='" + tk::FromUtf8(server.Url("/next")) + u"'>link</a>", u"");
  ASSERT_TRUE(loads.WaitForFinished(1));
  // Leave by a link in the page: the layer does not see this load start.
  Evaluate(view(), "document.getElementById('a').click()");
  ASSERT_TRUE(loads.WaitForFinished(2));
  ASSERT_EQ(BodyText(), "next page");
  browser->Reload();
  ASSERT_TRUE(loads.WaitForFinished(3));
  EXPECT_EQ(BodyText(), "next page");
  EXPECT_EQ(server.RequestCount("/next"), 2);
}

// Nothing to act on: a view that has shown nothing yet, then no view at all (it went with its
// window). Nothing happens, then or a moment later: no load, no error shown, no view made again,
// and the view is not kept alive after the test (the lifetime check).
TEST_F(BrowserInWindow, OperationsWithNothingToActOnDoNothing) {
  RecordingDialogs dialogs;
  browser->GoBack();
  browser->GoForward();
  browser->Reload();
  browser->Stop();
  browser->EvaluateJavaScript(u"window.x = 1");
  RunFor(200ms);
  EXPECT_FALSE(webkit_web_view_is_loading(view()));
  EXPECT_EQ(ViewUri(view()), "");

  gtk_widget_destroy(GTK_WIDGET(form.Window()));
  ASSERT_EQ(browser->View(), nullptr);
  browser->Navigate(u"http://127.0.0.1:1/");
  browser->GoBack();
  browser->GoForward();
  browser->Reload();
  browser->Stop();
  browser->LoadFromStrings(u"<p>x</p>", u"");
  browser->EvaluateJavaScript(u"1");
  RunFor(200ms);
  EXPECT_EQ(browser->View(), nullptr);
  EXPECT_TRUE(dialogs.Shown().empty()) << tk::ToUtf8(dialogs.Shown()[0].text);
}

}  // namespace
