// A site's state, seen by its frames under other sites: WebKit's tracking prevention keeps every
// cookie from them, and the engine keeps the rest of their storage per top-level site.
#include <gtest/gtest.h>

#include "privacy_fixture.h"
#include "support/input.h"

namespace {

using namespace testing_support;

// b.test sets a cookie each way it can (HTTP, script, CookieStore) and local storage, as the
// site itself; its frames then read what they can, under a.test and under c.test.
constexpr char kSetState[] = R"(<script>
document.cookie = "script=1; SameSite=None; Secure; Max-Age=600";
localStorage.setItem("kept", "1");
cookieStore.set({name: "store", value: "1", sameSite: "none"})
  .then(() => fetch("/set-done?ok=1"), error => fetch("/set-done?ok=0&error=" + encodeURIComponent(error)));
</script>)";

constexpr char kReadState[] = R"(<script>
(async () => {
  let store;
  try { store = (await cookieStore.getAll()).map(c => c.name).sort().join(","); }
  catch (error) { store = ""; }  // refused altogether: none either
  fetch("/report?" + new URLSearchParams({cookie: document.cookie, store, local: String(localStorage.getItem("kept")),
                                          access: String(await document.hasStorageAccess())}));
})();
</script>)";

class ThirdParty : public BrowserOnNamedHosts {
 protected:
  void SetUp() override {
    BrowserOnNamedHosts::SetUp();
    hosts.Page("https://b.test/set", kSetState, {{"Set-Cookie", "http=1; SameSite=None; Secure; Max-Age=600"}});
    hosts.Page("https://b.test/read", kReadState);
    for (const char* site : {"https://a.test", "https://c.test"})
      hosts.Page(std::string(site) + "/top", "<iframe src='https://b.test/read'></iframe>");
  }
};

TEST_F(ThirdParty, AFrameOfAnotherSiteGetsNoneOfThatSitesCookiesWhereverItLies) {
  Visit("https://b.test/set");
  const auto set = WaitForRequests("https://b.test/set-done");
  ASSERT_EQ(set.size(), 1u);
  ASSERT_EQ(QueryOf(set[0])["ok"], "1") << set[0].address;

  // The site itself has them all: they were set.
  Visit("https://b.test/read");
  auto reports = WaitForRequests("https://b.test/report");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(QueryOf(reports[0])["store"], "http,script,store");
  EXPECT_EQ(QueryOf(reports[0])["local"], "1");

  size_t seen = 1;
  for (const char* top : {"https://a.test/top", "https://c.test/top"}) {
    SCOPED_TRACE(top);
    Visit(top);
    reports = WaitForRequests("https://b.test/report", ++seen);
    ASSERT_EQ(reports.size(), seen);
    auto report = QueryOf(reports.back());
    EXPECT_EQ(report["cookie"], "");
    EXPECT_EQ(report["store"], "");
    EXPECT_EQ(report["access"], "false");
    EXPECT_EQ(report["local"], "null");  // the engine's own partition
    // Nor does the server hear them: the frame's request carries no cookie.
    const auto frames = hosts.RequestsTo("https://b.test/read");
    EXPECT_EQ(frames.back().Header("Cookie"), "");
  }
}

// A frame that asks for its site's cookies with a click (the Storage Access API) reaches the
// view as a permission request, which the view leaves to the engine: refused.
TEST_F(ThirdParty, AFramesRequestForItsCookiesIsRefused) {
  hosts.Page("https://b.test/site", "<p style='height: 300px'>b.test itself</p>");
  constexpr char kAsk[] = R"html(<body style="margin: 0; height: 100vh" onclick="
  document.requestStorageAccess().then(() => fetch('/asked?answer=granted'), () => fetch('/asked?answer=refused'))">
  </body>)html";
  hosts.Page("https://b.test/ask", kAsk);
  hosts.Page("https://a.test/asking", R"(<body style="margin: 0">
  <iframe src="https://b.test/ask" style="border: 0; width: 100vw; height: 100vh"></iframe></body>)");
  int requests = 0;
  g_signal_connect(view(), "permission-request",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, int* count) -> gboolean {
                     if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) ++*count;
                     return FALSE;  // as the control does: the engine's answer
                   }),
                   &requests);
  // The user has been on b.test itself, as the engine wants before it asks at all.
  Visit("https://b.test/site");
  ClickAt(GTK_WIDGET(view()), 100, 100);
  RunFor(300ms);

  Visit("https://a.test/asking");
  ClickAt(GTK_WIDGET(view()), 100, 100);
  const auto asked = WaitForRequests("https://b.test/asked");
  ASSERT_EQ(asked.size(), 1u) << "the click did not reach the frame";
  EXPECT_EQ(QueryOf(asked[0])["answer"], "refused");
  EXPECT_EQ(requests, 1);
  g_signal_handlers_disconnect_by_data(view(), &requests);
}

}  // namespace
