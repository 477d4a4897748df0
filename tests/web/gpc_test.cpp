// Global Privacy Control: every request a page makes carries Sec-GPC: 1, and every frame reads
// navigator.globalPrivacyControl as true (privacysignals.h).
#include <gtest/gtest.h>

#include "privacy_fixture.h"

namespace {

using namespace testing_support;

// Loads one page on a.test that sends requests by several routes, some to b.test, then checks the
// header on what the servers recorded. The scripts pass the property's value back as the query of
// a /report request, one from the page and one from its frame.
class GlobalPrivacyControl : public BrowserOnNamedHosts {};

TEST_F(GlobalPrivacyControl, GoesWithEveryRequestAndEveryFrameReadsIt) {
  // URLSearchParams turns values into text: true arrives as "true", a missing property as
  // "undefined".
  hosts.Page("https://a.test/page", R"(<iframe src="https://b.test/frame"></iframe>
<img src="https://b.test/image">
<script>
fetch("/fetched");
const request = new XMLHttpRequest();
request.open("GET", "/xhr");
request.send();
new Worker("/worker.js");
fetch("/report?" + new URLSearchParams({value: navigator.globalPrivacyControl,
                                        known: "globalPrivacyControl" in navigator}));
</script>)");
  hosts.Page("https://b.test/frame",
             "<script>fetch('/report?' + new URLSearchParams({value: navigator.globalPrivacyControl}))</script>");
  hosts.Page("https://a.test/worker.js", "fetch('/from-worker')", {}, "text/javascript");
  Visit("https://a.test/page");

  for (const char* address :
       {"https://a.test/page", "https://b.test/frame", "https://b.test/image", "https://a.test/fetched",
        "https://a.test/xhr", "https://a.test/worker.js", "https://a.test/from-worker"}) {
    // The load can finish before the scripts' requests arrive, so each is waited for. A timeout
    // returns an empty list, which the size check stops before requests[0] is read.
    const auto requests = WaitForRequests(address);
    ASSERT_EQ(requests.size(), 1u) << address;
    EXPECT_EQ(requests[0].Header("Sec-GPC"), "1") << address;
  }
  // Matched by prefix, so a report is found whatever its query says.
  const auto top = WaitForRequests("https://a.test/report"), frame = WaitForRequests("https://b.test/report");
  ASSERT_EQ(top.size(), 1u);
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(QueryOf(top[0])["value"], "true");
  EXPECT_EQ(QueryOf(top[0])["known"], "true");
  EXPECT_EQ(QueryOf(frame[0])["value"], "true");
}

}  // namespace
