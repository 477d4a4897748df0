// https first, told as the engine tells it: each step an event and the answer it must get.
#include "toolkit/core/httpsfirst.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tk::httpsfirst {

// Lives in the namespace of Answer so that GoogleTest finds it by argument-dependent lookup and
// prints a mismatch in words instead of bytes.
void PrintTo(const Answer& answer, std::ostream* out) {
  // One overload for each kind of action; std::visit does not compile if a kind is left without
  // one.
  struct Text {
    std::string operator()(const SetUpgrade& a) const { return a.on ? "upgrade" : "no upgrade"; }
    std::string operator()(const LoadHttp& a) const { return "LoadHttp " + a.address; }
    std::string operator()(const SayUnencrypted& a) const { return "SayUnencrypted " + a.host; }
  };
  *out << "{";
  for (const Action& action : answer.actions) *out << " " << std::visit(Text{}, action) << ";";
  *out << (answer.failure_handled ? " failure handled }" : " }");
}

}  // namespace tk::httpsfirst

namespace {

using namespace tk::httpsfirst;
using tk::LoadErrorClass;

// No actions and the failure not handled, which leaves an error to the engine.
const Answer kNothing;
// This is also the answer for an address that is https already, although ShouldUpgrade says false
// for such an address. The setting goes off only where http has to stay http.
const Answer kUpgrade{{SetUpgrade{true}}};
const Answer kNoUpgrade{{SetUpgrade{false}}};
// Loads the http address and marks the failure as handled in the same answer, so the engine's
// error is not shown while the fallback is on its way.
Answer FallBack(const std::string& address) { return {{LoadHttp{address}}, true}; }
Answer Say(const std::string& host) { return {{SayUnencrypted{host}}}; }

struct Step {
  Event event;
  Answer answer;
};
using Steps = std::vector<Step>;

// Takes the first list by value, so shared steps such as those of FallsBack can be extended
// without changing them.
Steps operator+(Steps first, const Steps& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// b.test has no https: asked over http, upgraded, failed with error, and shown over http.
Steps FallsBack(LoadErrorClass error) {
  // The third step is the engine asking about the very load the second step ordered. It has to be
  // answered with no upgrade, or the fallback would go to https again and fail in a circle. The
  // unencrypted notice waits for the commit, when the http page is really there.
  return {{NavigationAsked{"http://b.test/page"}, kUpgrade},
          {Failed{"https://b.test/page", error}, FallBack("http://b.test/page")},
          {NavigationAsked{"http://b.test/page"}, kNoUpgrade},
          {Committed{"http://b.test/page"}, Say("b.test")}};
}

// Whether a failure leads to http depends on its class, on the address having been asked for as
// http, and on the navigation still being the one in hand. NoSuchHost and Blocked never lead there
// in these stories. Cancelled does so only with the flag for the engine's own cancel set, and then
// only if neither a Stop nor a newer navigation came between.
TEST(HttpsFirst, EachStoryGetsItsAnswers) {
  const struct {
    const char* story;
    Steps steps;
  } stories[] = {
      {"an http address whose https works is upgraded and shown as it is",
       {{NavigationAsked{"http://a.test/page"}, kUpgrade}, {Committed{"https://a.test/page"}, kNothing}}},
      {"nothing listens on 443: http, once", FallsBack(LoadErrorClass::Refused)},
      {"no answer before the engine's timer: http", FallsBack(LoadErrorClass::TimedOut)},
      {"a certificate that does not verify: http", FallsBack(LoadErrorClass::Certificate)},
      {"the connection breaks: http", FallsBack(LoadErrorClass::ResetOrClosed)},
      {"a TLS failure of another kind: http", FallsBack(LoadErrorClass::Other)},
      {"a redirect loop: http", FallsBack(LoadErrorClass::TooManyRedirects)},
      {"the http address fails too: its error shows, nothing is tried again",
       {{NavigationAsked{"http://b.test/page"}, kUpgrade},
        {Failed{"https://b.test/page", LoadErrorClass::Refused}, FallBack("http://b.test/page")},
        {NavigationAsked{"http://b.test/page"}, kNoUpgrade},
        {Failed{"http://b.test/page", LoadErrorClass::Refused}, kNothing}}},
      {"a host that failed is not upgraded again this session",
       FallsBack(LoadErrorClass::Refused) + Steps{{NavigationAsked{"http://b.test/other"}, kNoUpgrade},
                                                  {NavigationAsked{"http://B.TEST/"}, kNoUpgrade},
                                                  {NavigationAsked{"http://c.test/"}, kUpgrade}}},
      {"a name that does not resolve is not one for http either",
       {{NavigationAsked{"http://nowhere.test/"}, kUpgrade},
        {Failed{"https://nowhere.test/", LoadErrorClass::NoSuchHost}, kNothing},
        {NavigationAsked{"http://nowhere.test/"}, kUpgrade}}},
      {"stopped while upgrading: nothing",
       {{NavigationAsked{"http://b.test/page"}, kUpgrade},
        {Failed{"https://b.test/page", LoadErrorClass::Cancelled}, kNothing}}},
      {"stopped by the user, whatever the engine reports: nothing",
       {{NavigationAsked{"http://b.test/page"}, kUpgrade},
        {Stopped{}, kNothing},
        {Failed{"https://b.test/page", LoadErrorClass::Cancelled, true}, kNothing}}},
      {"the engine's own cancel of the latest upgrade stands for its certificate failure: http",
       {{NavigationAsked{"http://b.test/page"}, kUpgrade},
        {Failed{"https://b.test/page", LoadErrorClass::Cancelled, true}, FallBack("http://b.test/page")}}},
      {"the engine's cancel of an upgrade a newer navigation replaced: nothing",
       {{NavigationAsked{"http://b.test/page"}, kUpgrade},
        {NavigationAsked{"https://c.test/"}, kUpgrade},
        {Failed{"https://b.test/page", LoadErrorClass::Cancelled, true}, kNothing}}},
      {"a blocked load is no reason for http",
       {{NavigationAsked{"http://b.test/page"}, kUpgrade},
        {Failed{"https://b.test/page", LoadErrorClass::Blocked}, kNothing}}},
      {"an address that was https to begin with keeps its error (the certificate page)",
       {{NavigationAsked{"https://b.test/page"}, kUpgrade},
        {Failed{"https://b.test/page", LoadErrorClass::Certificate}, kNothing}}},
      {"an upgraded redirect the model never saw as http keeps its error",
       {{NavigationAsked{"https://a.test/go"}, kUpgrade},
        {NavigationAsked{"https://b.test/landing"}, kUpgrade},
        {Failed{"https://b.test/landing", LoadErrorClass::Refused}, kNothing}}},
      {"a frame's decision between the page's and its failure changes nothing",
       {{NavigationAsked{"http://b.test/page"}, kUpgrade},
        {NavigationAsked{"http://127.0.0.1:8080/frame"}, kNoUpgrade},
        {Failed{"https://b.test/page", LoadErrorClass::Refused}, FallBack("http://b.test/page")}}},
      {"a newer navigation's decision before the older one's cancel: the newer one falls back",
       {{NavigationAsked{"http://b.test/first"}, kUpgrade},
        {NavigationAsked{"http://b.test/second"}, kUpgrade},
        {Failed{"https://b.test/first", LoadErrorClass::Cancelled}, kNothing},
        {Failed{"https://b.test/second", LoadErrorClass::Refused}, FallBack("http://b.test/second")}}},
      {"the same address asked twice falls back once",
       {{NavigationAsked{"http://b.test/page"}, kUpgrade},
        {NavigationAsked{"http://b.test/page"}, kUpgrade},
        {Failed{"https://b.test/page", LoadErrorClass::Refused}, FallBack("http://b.test/page")},
        {Failed{"https://b.test/page", LoadErrorClass::Refused}, kNothing}}},
      {"the engine names the address as sent: without tracking parameters, fragment or default port",
       {{NavigationAsked{"http://b.test:80?fbclid=1&k=2#top"}, kUpgrade},
        {Failed{"https://b.test/?k=2", LoadErrorClass::Refused}, FallBack("http://b.test:80?fbclid=1&k=2#top")},
        {NavigationAsked{"http://b.test:80?fbclid=1&k=2#top"}, kNoUpgrade},
        {Committed{"http://b.test/?k=2#top"}, Say("b.test")}}},
      {"a fallback left for another page says nothing",
       {{NavigationAsked{"http://b.test/page"}, kUpgrade},
        {Failed{"https://b.test/page", LoadErrorClass::Refused}, FallBack("http://b.test/page")},
        {NavigationAsked{"https://c.test/"}, kUpgrade},
        {Committed{"https://c.test/"}, kNothing},
        {Committed{"https://c.test/next"}, kNothing}}},
  };
  for (const auto& story : stories) {
    // A new machine for each story, because failed hosts and pending upgrades are kept in it and
    // would change the answers of the next story.
    Machine machine;
    // The steps must be fed in order, as an answer depends on the events before it. The step in
    // the message counts from 1.
    for (size_t i = 0; i < story.steps.size(); ++i)
      EXPECT_EQ(machine.Feed(story.steps[i].event), story.steps[i].answer) << story.story << ", step " << i + 1;
  }
}

// Here the decision is tested as a plain function of the address and the failed hosts, without a
// machine.
TEST(HttpsFirst, OnlyHttpAddressesOfNamedHostsOnTheDefaultPortAreUpgraded) {
  const std::set<std::string> failed = {"failed.test"};
  const struct {
    const char* address;
    bool upgraded;
  } cases[] = {
      {"http://a.test/", true},       {"http://a.test", true},           {"HTTP://A.TEST:80/x?y", true},
      {"http://intranet/", true},     {"https://a.test/", false},        {"http://a.test:8080/", false},
      {"http://127.0.0.1/", false},   {"http://10.1.2.3/", false},       {"http://[::1]/", false},
      {"http://localhost/", false},   {"http://app.localhost/", false},  {"http://LocalHost/", false},
      {"http://failed.test/", false}, {"http://www.failed.test/", true}, {"file:///tmp/a", false},
      {"about:blank", false},         {"not an address", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ShouldUpgrade(c.address, failed), c.upgraded) << c.address;
}

}  // namespace
