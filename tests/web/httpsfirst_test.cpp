// https first on the real engine (httpsfirst.h): http addresses of named hosts go to https, and
// to http where the host's https fails, said in a notice; the rest stay as they were asked.
#include <gtest/gtest.h>

#include <string>

#include "privacy_fixture.h"

namespace {

using namespace testing_support;

class HttpsFirstOnNamedHosts : public BrowserOnNamedHosts {
 protected:
  // The text of the notices over the view that are showing.
  std::string NoticeShown() {
    std::string shown;
    gtk_container_forall(
        GTK_CONTAINER(gtk_widget_get_parent(GTK_WIDGET(view()))),
        [](GtkWidget* child, gpointer shown) {
          // A notice, not the status bubble over the same page.
          if (GTK_IS_LABEL(child) && gtk_widget_get_visible(child) &&
              atk_object_get_role(gtk_widget_get_accessible(child)) == ATK_ROLE_NOTIFICATION)
            *static_cast<std::string*>(shown) += gtk_label_get_text(GTK_LABEL(child));
        },
        &shown);
    return shown;
  }
};

TEST_F(HttpsFirstOnNamedHosts, AnHttpAddressGoesOverHttpsWhereTheHostHasIt) {
  hosts.Page("https://a.test/page", "<p>over https</p>");
  Visit("http://a.test/page");
  EXPECT_EQ(ViewUri(view()), "https://a.test/page");
  EXPECT_TRUE(hosts.RequestsTo("http://a.test").empty());
  EXPECT_EQ(NoticeShown(), "");
}

// nohttps.test has no certificate of its own: its https fails on the certificate, as a host with
// no https at all would on the connection.
TEST_F(HttpsFirstOnNamedHosts, AndOverHttpWhereItsHttpsFailsSaidInANotice) {
  hosts.Page("http://nohttps.test/page", "<p>over http</p>");
  browser->Navigate(u"http://nohttps.test/page");
  // Looked at as it comes (it fades a few seconds later).
  ASSERT_TRUE(RunUntil([&] { return !NoticeShown().empty(); }));
  EXPECT_EQ(NoticeShown(), "Not encrypted: nohttps.test has no secure version (https)");
  ASSERT_TRUE(WaitForText(view(), "over http"));
  EXPECT_EQ(ViewUri(view()), "http://nohttps.test/page");
  EXPECT_EQ(hosts.RequestsTo("http://nohttps.test/page").size(), 1u);
  // Once only: the host stays on http for the session.
  hosts.Page("http://nohttps.test/next", "<p>next</p>");
  Visit("http://nohttps.test/next");
  EXPECT_EQ(hosts.RequestsTo("nohttps.test:443").size(), 1u);
  EXPECT_EQ(hosts.RequestsTo("http://nohttps.test/next").size(), 1u);
}

TEST_F(HttpsFirstOnNamedHosts, AddressesOfTheirOwnPortsAndIpAddressesStayOnHttp) {
  hosts.Page("http://a.test/port", "<p>port</p>");
  hosts.Page("http://127.0.0.1/ip", "<p>ip</p>");
  Visit("http://a.test:8080/port");
  Visit("http://127.0.0.1/ip");
  EXPECT_EQ(hosts.RequestsTo("http://a.test/port").size(), 1u);  // the servers' addresses leave ports out
  EXPECT_EQ(hosts.RequestsTo("http://127.0.0.1/ip").size(), 1u);
  EXPECT_TRUE(hosts.RequestsTo("a.test:8080").empty());  // no https tunnel asked for
  EXPECT_TRUE(hosts.RequestsTo("127.0.0.1:443").empty());
}

// The user asked for https: its certificate page stays, with no way around it.
TEST_F(HttpsFirstOnNamedHosts, AnHttpsAddressKeepsItsCertificatePage) {
  Visit("https://nohttps.test/page");
  RunFor(500ms);
  EXPECT_TRUE(hosts.RequestsTo("http://nohttps.test").empty());
  EXPECT_EQ(ViewUri(view()), "https://nohttps.test/page");
}

}  // namespace
