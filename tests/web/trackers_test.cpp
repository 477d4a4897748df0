// Known trackers are blocked as third parties (trackerfilter.h), with the list the program ships,
// and the page around them still works.
#include <gtest/gtest.h>

#include "privacy_fixture.h"
#include "toolkit/web/trackerfilter.h"

namespace {

using namespace testing_support;

class Trackers : public BrowserOnNamedHosts {
 protected:
  void SetUp() override {
    BrowserOnNamedHosts::SetUp();
    // A host of the shipped list (EasyPrivacy: ||scorecardresearch.com^$third-party).
    hosts.Page("https://sb.scorecardresearch.com/beacon.js", "window.COMSCORE = {};", {}, "text/javascript");
    hosts.Page("https://sb.scorecardresearch.com/", "<p>the tracker's own site</p>");
  }
};

TEST_F(Trackers, AreNeverAskedForAndThePageWorksWithoutThem) {
  hosts.Page("https://a.test/tracked", R"(<script src="https://sb.scorecardresearch.com/beacon.js"></script>
<img src="https://sb.scorecardresearch.com/p?c1=2">
<img id=own src="/own.png">
<script>fetch("/report?" + new URLSearchParams({tracker: typeof window.COMSCORE, own: "ran"}))</script>)");
  Visit("https://a.test/tracked");
  const auto report = WaitForRequests("https://a.test/report");
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(QueryOf(report[0])["own"], "ran");
  EXPECT_EQ(QueryOf(report[0])["tracker"], "undefined");
  EXPECT_EQ(hosts.RequestsTo("https://a.test/own.png").size(), 1u);
  EXPECT_TRUE(hosts.RequestsTo("https://sb.scorecardresearch.com").empty());
  EXPECT_TRUE(hosts.RequestsTo("http://sb.scorecardresearch.com").empty());
}

// Blocks are for third parties: the user who goes to the tracker's own site gets there.
TEST_F(Trackers, TheirOwnSiteStillOpens) {
  Visit("https://sb.scorecardresearch.com/");
  EXPECT_EQ(hosts.RequestsTo("https://sb.scorecardresearch.com/").size(), 1u);
  EXPECT_TRUE(tk::TrackerFilterSettled());
}

}  // namespace
