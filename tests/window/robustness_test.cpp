#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "main_form.h"
#include "support/http_server.h"
#include "support/input.h"
#include "support/processes.h"
#include "support/recording_dialogs.h"
#include "toolkit/core/sandbox.h"

namespace {

using namespace testing_support;
using testing::HasSubstr;

class Robustness : public MainForm {
 protected:
  void SetUp() override {
    MainForm::SetUp();
    server.Page("/one", "<p>page one</p>");
    server.Page("/two", "<p>page two</p>");
  }
  std::string Shown() { return ShownText(view()); }
  void Load(const std::string& url) {
    form->WebBrowser1->Navigate(tk::FromUtf8(url));
    ASSERT_TRUE(WaitForLoads());
  }
  // Kills the web process as a crash would, and waits for the page that says so.
  void CrashThePage() {
    const auto pids = DescendantsNamed("WebKitWebProcess");
    ASSERT_FALSE(pids.empty());
    for (pid_t pid : pids) kill(pid, SIGKILL);
    ASSERT_TRUE(WaitForText(view(), "This page stopped working"));
  }

  HttpServer server;
  RecordingDialogs dialogs;
};

TEST_F(Robustness, ACrashedPageIsReplacedByAPageSayingSoAndReloadBringsItBack) {
  Load(server.Url("/one"));
  CrashThePage();
  EXPECT_THAT(Shown(), HasSubstr(server.Url("/one")));
  EXPECT_THAT(Shown(), HasSubstr("Reload"));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(form->Window())));

  Click(form->ButtonReload->Widget());
  ASSERT_TRUE(WaitForLoads());
  EXPECT_EQ(Shown(), "page one");
  EXPECT_EQ(server.RequestCount("/one"), 2);
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(Robustness, ACrashedStartPageComesBackOnReload) {
  CrashThePage();
  Click(form->ButtonReload->Widget());
  ASSERT_TRUE(WaitForLoads());
  EXPECT_THAT(Shown(), HasSubstr("Tarnwick."));
}

TEST_F(Robustness, EveryCommandWorksAfterACrash) {
  const struct {
    const char* command;
    std::function<void()> run;
    std::string shown;
  } cases[] = {
      {"Navigate", [&] { form->WebBrowser1->Navigate(tk::FromUtf8(server.Url("/two"))); }, "page two"},
      {"Set Page HTML Source", [&] { gtk_menu_item_activate(GTK_MENU_ITEM(form->MenuItemSetSource->Widget())); },
       "Tarnwick."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Load(server.Url("/one"));
    CrashThePage();
    c.run();
    ASSERT_TRUE(WaitForLoads());
    EXPECT_THAT(Shown(), HasSubstr(c.shown));
  }
  Load(server.Url("/one"));
  CrashThePage();
  ViewObserver observer(view(), /*block_navigation=*/true);
  Click(form->ButtonHome->Widget());
  ASSERT_TRUE(RunUntil([&] { return !observer.Navigations().empty(); }));
  EXPECT_EQ(observer.Navigations().back(), tk::ToUtf8(std::u16string(HomePageUrl)));
  EXPECT_TRUE(dialogs.Shown().empty());
}

// GLib reports at least one problem of a certificate, not necessarily all: with none of these
// trusted, "unknown issuer" is the one it names for sure. (Each problem's wording is checked
// with the page itself, in the layer's tests.)
TEST_F(Robustness, ACertificateThatDoesNotVerifyStopsTheLoadWithAPageNamingTheProblem) {
  for (const char* certificate : {"loopback", "expired", "wrong-host"}) {
    SCOPED_TRACE(certificate);
    const std::string base = std::string(TEST_CERTIFICATES) + "/" + certificate;
    HttpServer secure(base + ".pem", base + ".key");
    secure.Page("/secret", "<p>must not be shown</p>");
    // Each try is at least two loads, the refused one and the page shown in its place, and is
    // over once nothing loads: the page then shown is the try's own, not what came before.
    auto refused = [&](const char* how, const std::function<void()>& start) {
      SCOPED_TRACE(how);
      const int before = watcher->Finished();
      start();
      ASSERT_TRUE(RunUntil([&] { return watcher->Finished() >= before + 2 && !webkit_web_view_is_loading(view()); }));
      const std::string shown = Shown();
      EXPECT_THAT(shown, HasSubstr("certificate is not valid")) << ViewUri(view());
      EXPECT_THAT(shown, HasSubstr("unknown issuer"));
      EXPECT_THAT(shown, testing::Not(HasSubstr("must not be shown")));
      EXPECT_TRUE(secure.Requests().empty());
    };
    refused("load", [&] { form->WebBrowser1->Navigate(tk::FromUtf8(secure.Url("/secret"))); });
    // No way around it: loading it again fails again.
    refused("reload", [&] { Click(form->ButtonReload->Widget()); });
    Load(server.Url("/one"));
  }
}

TEST_F(Robustness, PagesRunInTheSandboxWhereItCanRun) {
  if (!tk::ProbeSandbox()) GTEST_SKIP() << "this system cannot run WebKit's sandbox";
  Load(server.Url("/one"));
  EXPECT_FALSE(DescendantsNamed("bwrap").empty());
}

TEST_F(Robustness, WhatAClickWouldOpenInANewWindowOpensInTheOneViewAndPopUpsStayBlocked) {
  server.Page("/opener",
              "<style>*{margin:0} a,button{display:block;width:200px;height:100px}</style>"
              "<a target=_blank href=/two>new window</a>"
              "<button onclick=\"window.open('/three')\">open</button>"
              "<script>window.open('/popup')</script>");
  server.Page("/three", "<p>page three</p>");
  server.Page("/popup", "<p>pop-up</p>");
  const struct {
    const char* what;
    int y;
    const char* shown;
  } clicks[] = {{"a link to a new window", 50, "page two"}, {"window.open on a click", 150, "page three"}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.what);
    Load(server.Url("/opener"));
    ClickAt(form->WebBrowser1->Widget(), 100, c.y);
    ASSERT_TRUE(WaitForText(view(), c.shown));
  }
  EXPECT_EQ(server.RequestCount("/popup"), 0);
  EXPECT_TRUE(dialogs.Shown().empty());
}

}  // namespace
