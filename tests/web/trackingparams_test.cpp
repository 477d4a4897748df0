// Every request a page makes leaves without the tracking parameters (trackingparams.h): typed,
// followed, scripted, redirected, framed or fetched.
#include <gtest/gtest.h>

#include "privacy_fixture.h"

namespace {

using namespace testing_support;

class TrackingParametersInRequests : public BrowserOnNamedHosts {};

TEST_F(TrackingParametersInRequests, LeaveNoRequestOfAnyKindWhileTheRestOfTheAddressStays) {
  hosts.Page("https://a.test/links", R"(<a id=link href="https://b.test/link?msclkid=7&k=1&_hsenc=x#f">link</a>)");
  hosts.Redirect("https://a.test/redirect", "https://b.test/redirected?gclid=9&z=1");
  hosts.Page("https://a.test/framing", R"(<iframe src="https://b.test/frame?dclid=3&f=1"></iframe>)");
  hosts.Page("https://a.test/imaging", R"(<img src="https://b.test/image?fbclid=1&i=1">)");
  const struct {
    const char* how;
    const char* page;    // where it starts ("": nowhere)
    const char* typed;   // the address the user gives, or
    const char* script;  // what the page does
    const char* sent;    // the address the server receives
  } cases[] = {
      {"typed", "", "https://a.test/typed?fbclid=1&a=2&gclid=3#frag", nullptr, "https://a.test/typed?a=2"},
      {"link", "https://a.test/links", nullptr, "document.getElementById('link').click()", "https://b.test/link?k=1"},
      {"script", "https://a.test/links", nullptr, "location.href = 'https://b.test/scripted?mc_eid=5&q=a+b%20c'",
       "https://b.test/scripted?q=a+b%20c"},
      {"redirect", "", "https://a.test/redirect", nullptr, "https://b.test/redirected?z=1"},
      {"frame", "", "https://a.test/framing", nullptr, "https://b.test/frame?f=1"},
      {"image", "", "https://a.test/imaging", nullptr, "https://b.test/image?i=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string sent = c.sent, path = sent.substr(0, sent.find('?'));
    hosts.Page(path, "<p>arrived</p>");
    if (*c.page) Visit(c.page);
    if (c.typed)
      browser->Navigate(tk::FromUtf8(c.typed));
    else
      Evaluate(view(), std::string(c.script) + "; undefined");
    const auto received = WaitForRequests(path);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].address, sent);
    // Done with the page before the next row starts on another.
    ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(view()); }));
  }
}

TEST_F(TrackingParametersInRequests, TheViewShowsTheAddressWithoutThemAndWithItsFragment) {
  hosts.Page("https://a.test/landing", "<p>landing</p>");
  Visit("https://a.test/landing?fbclid=1&a=2&gclid=3#frag");
  EXPECT_EQ(ViewUri(view()), "https://a.test/landing?a=2#frag");
}

// A form's target keeps its query: the server reads it together with the body.
TEST_F(TrackingParametersInRequests, StayOnAFormsPost) {
  hosts.Page("https://a.test/form", R"(<form id=f method=post action="https://a.test/posted?fbclid=1">
    <input name=n value=v></form><script>document.getElementById('f').submit()</script>)");
  hosts.Page("https://a.test/posted", "<p>posted</p>");
  Visit("https://a.test/form");
  const auto posted = WaitForRequests("https://a.test/posted");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].method, "POST");
  EXPECT_EQ(posted[0].address, "https://a.test/posted?fbclid=1");
}

}  // namespace
