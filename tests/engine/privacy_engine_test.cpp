// What the web engine does, and does not, for the layer's privacy within a session: how its
// https-by-default upgrade behaves (the layer adds the fallback and the exemptions,
// toolkit/web/httpsfirst.h), that a compiled content filter survives a change of its format
// (toolkit/web/trackerfilter.h), and which requests a web process extension sees
// (toolkit/webprocess). Each test passes while WebKitGTK behaves so, and is skipped, saying what
// can change, once a version no longer does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/lifetimes.h"
#include "support/main_loop.h"
#include "support/named_hosts.h"
#include "support/page.h"
#include "toolkit/core/glib_ptr.h"
#include "toolkit/core/programfiles.h"

namespace {

using namespace testing_support;

std::string EngineVersion() {
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

WebKitFeature* HttpsByDefault() {
  static WebKitFeature* feature = [] {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    WebKitFeature* found = nullptr;
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i)
      if (std::string(webkit_feature_get_identifier(webkit_feature_list_get(features, i))) == "HTTPSByDefault")
        found = webkit_feature_ref(webkit_feature_list_get(features, i));
    webkit_feature_list_unref(features);
    return found;
  }();
  return feature;
}

// A bare view of a context of its own, whose pages come through the named hosts' proxy.
class BareNamedView : public testing::Test {
 protected:
  void SetUp() override {
    GoThrough(context.get(), hosts);
    window = tk::RefPtr<GtkWidget>(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context.get()));
    for (gpointer made : {gpointer(window.get()), gpointer(view), gpointer(context.get())}) ExpectGoneAfterTest(made);
    gtk_container_add(GTK_CONTAINER(window.get()), GTK_WIDGET(view));
    gtk_window_set_default_size(GTK_WINDOW(window.get()), 400, 300);
    gtk_widget_show_all(window.get());
    loads = std::make_unique<LoadWatcher>(view);
    g_signal_connect(
        view, "load-failed",
        G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char* uri, GError*, std::string* failed) -> gboolean {
          *failed = uri;
          return FALSE;
        }),
        &failed);
  }
  void TearDown() override {
    g_signal_handlers_disconnect_by_data(view, &failed);
    loads.reset();
    gtk_widget_destroy(window.get());
  }
  void Load(const std::string& address) {
    const int before = loads->Finished();
    webkit_web_view_load_uri(view, address.c_str());
    ASSERT_TRUE(loads->WaitForFinished(before + 1)) << address;
  }
  void UpgradeToHttps(bool on) {
    webkit_settings_set_feature_enabled(webkit_web_view_get_settings(view), HttpsByDefault(), on);
  }

  NamedHosts hosts;
  const tk::RefPtr<WebKitWebContext> context = tk::RefPtr<WebKitWebContext>::Adopt(webkit_web_context_new_ephemeral());
  tk::RefPtr<GtkWidget> window;
  WebKitWebView* view = nullptr;  // owned by the window
  std::unique_ptr<LoadWatcher> loads;
  std::string failed;  // the address of the last load that failed
};

// The workaround: the layer falls back to http itself, once, and turns the upgrade off for ports
// other than 80 (HttpsFirst in toolkit/web/httpsfirst.h).
TEST_F(BareNamedView, WebKitsHttpsByDefaultNeverFallsBackAndUpgradesEveryPort) {
  ASSERT_NE(HttpsByDefault(), nullptr) << "WebKitGTK " << EngineVersion() << " has no HTTPSByDefault";
  UpgradeToHttps(true);
  hosts.Page("https://a.test/page", "<p>over https</p>");
  hosts.Page("http://nohttps.test/page", "<p>over http</p>");
  Load("http://a.test/page");
  EXPECT_EQ(ViewUri(view), "https://a.test/page");
  // nohttps.test has no certificate of its own: its https fails, and nothing follows.
  Load("http://nohttps.test/page");
  ASSERT_EQ(failed, "https://nohttps.test/page");
  RunFor(500ms);
  const bool fell_back = !hosts.RequestsTo("http://nohttps.test/").empty();
  Load("http://a.test:8080/page");
  const bool port_upgraded = !hosts.RequestsTo("a.test:8080").empty();
  if (fell_back || !port_upgraded)
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << (fell_back ? " falls back to http itself" : "")
                 << (port_upgraded ? "" : " leaves ports other than 80 alone")
                 << ": HttpsFirst can leave that to the engine";
}

// What the layer's exemptions rely on: the setting, changed while the navigation is decided,
// applies to that navigation, off (a.test) and on again (b.test).
TEST_F(BareNamedView, WebKitTakesHttpsByDefaultAsSetWhileANavigationIsDecided) {
  ASSERT_NE(HttpsByDefault(), nullptr) << "WebKitGTK " << EngineVersion() << " has no HTTPSByDefault";
  UpgradeToHttps(true);
  hosts.Page("http://a.test/plain", "<p>over http</p>");
  hosts.Page("https://b.test/upgraded", "<p>over https</p>");
  g_signal_connect(view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer) -> gboolean {
                     if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
                     WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
                         WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                     const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     webkit_settings_set_feature_enabled(webkit_web_view_get_settings(view), HttpsByDefault(),
                                                         uri.find("/plain") == std::string::npos);
                     return FALSE;
                   }),
                   nullptr);
  Load("http://a.test/plain");
  Load("http://b.test/upgraded");
  EXPECT_EQ(hosts.RequestsTo("http://a.test/plain").size(), 1u);
  EXPECT_TRUE(hosts.RequestsTo("https://a.test/plain").empty());
  EXPECT_EQ(hosts.RequestsTo("https://b.test/upgraded").size(), 1u);
}

// What the tracker filter relies on: a filter compiled by another version of the engine (its
// format's version, the file's first byte, differs) loads all the same, compiled again from the
// rules the file holds, and the file is rewritten.
TEST(BareFilterStore, WebKitCompilesAFilterOfAnotherFormatAgainWhenLoadingIt) {
  char pattern[] = "/tmp/filter-store-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern, file = folder + "/ContentRuleList-rules";
  const auto store = tk::RefPtr<WebKitUserContentFilterStore>::Adopt(webkit_user_content_filter_store_new(pattern));
  const char rules[] = R"([{"trigger":{"url-filter":"tracker\\.test"},"action":{"type":"block"}}])";
  const tk::GPtr<GBytes> source(g_bytes_new_static(rules, sizeof rules - 1));
  struct Outcome {
    bool done = false;
    bool filter = false;
  } saved, loaded;
  webkit_user_content_filter_store_save(
      store.get(), "rules", source.get(), nullptr,
      [](GObject* store, GAsyncResult* result, gpointer outcome) {
        WebKitUserContentFilter* filter =
            webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, nullptr);
        *static_cast<Outcome*>(outcome) = {true, filter != nullptr};
        if (filter) webkit_user_content_filter_unref(filter);
      },
      &saved);
  ASSERT_TRUE(RunUntil([&] { return saved.done; }));
  ASSERT_TRUE(saved.filter);
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(bytes.empty());
  const char version = bytes[0];
  bytes[0] = static_cast<char>(version - 1);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  webkit_user_content_filter_store_load(
      store.get(), "rules", nullptr,
      [](GObject* store, GAsyncResult* result, gpointer outcome) {
        WebKitUserContentFilter* filter =
            webkit_user_content_filter_store_load_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, nullptr);
        *static_cast<Outcome*>(outcome) = {true, filter != nullptr};
        if (filter) webkit_user_content_filter_unref(filter);
      },
      &loaded);
  ASSERT_TRUE(RunUntil([&] { return loaded.done; }));
  char first = 0;
  std::ifstream(file, std::ios::binary).get(first);
  std::filesystem::remove_all(folder);
  if (!loaded.filter)
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " refuses a filter of another format: the tracker filter "
                 << "compiles its rules itself then (trackerfilter.cpp, Loaded)";
  EXPECT_EQ(first, version);
}

// What the layer's privacy relies on and what it cannot reach: a web process extension is asked
// again for each server redirect, and never for the requests of a service worker.
class BareExtension : public BareNamedView {
 protected:
  void SetUp() override {
    webkit_web_context_set_web_extensions_directory(context.get(), tk::WebExtensionsFolder().c_str());
    BareNamedView::SetUp();
  }
};

TEST_F(BareExtension, WebKitAsksTheExtensionAgainForARedirect) {
  hosts.Redirect("https://a.test/redirect", "https://b.test/landing?fbclid=1&k=1");
  hosts.Page("https://b.test/landing", "<p>landed</p>");
  Load("https://a.test/redirect");
  const auto landed = hosts.RequestsTo("https://b.test/landing");
  ASSERT_EQ(landed.size(), 1u);
  EXPECT_EQ(landed[0].address, "https://b.test/landing?k=1");
  EXPECT_EQ(landed[0].Header("Sec-GPC"), "1");
}

// docs/privacy.md names it: a service worker's own requests keep their tracking parameters and
// go without Global Privacy Control.
TEST_F(BareExtension, WebKitShowsTheExtensionNoRequestOfAServiceWorker) {
  hosts.Page("https://a.test/page", R"(<script>
navigator.serviceWorker.register("/worker.js").then(() => fetch("/registered"), e => fetch("/failed?" + e));
</script>)");
  hosts.Page("https://a.test/worker.js",
             "self.addEventListener('install', e => e.waitUntil(fetch('/from-worker?fbclid=1&k=1')));", {},
             "text/javascript");
  Load("https://a.test/page");
  ASSERT_TRUE(RunUntil([&] { return !hosts.RequestsTo("https://a.test/from-worker").empty(); }))
      << "the service worker did not start";
  const auto request = hosts.RequestsTo("https://a.test/from-worker")[0];
  const auto script = hosts.RequestsTo("https://a.test/worker.js");
  ASSERT_FALSE(script.empty());
  EXPECT_EQ(script[0].Header("Sec-GPC"), "1");  // the page asked for the script itself
  if (request.Header("Sec-GPC") == "1")
    GTEST_SKIP() << "WebKitGTK " << EngineVersion() << " shows the extension a service worker's requests: "
                 << "docs/privacy.md can say that they are covered too";
  EXPECT_EQ(request.address, "https://a.test/from-worker?fbclid=1&k=1");
}

}  // namespace
