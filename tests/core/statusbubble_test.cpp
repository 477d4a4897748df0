// What the status bubble says for an address, and where it goes when the pointer comes near.
#include "toolkit/core/statusbubble.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace tk::bubble {
void PrintTo(const Target& t, std::ostream* out) { *out << "[" << t.before << "|" << t.host << "|" << t.after << "]"; }
}  // namespace tk::bubble

namespace {

using namespace tk::bubble;

TEST(StatusBubble, SplitsEachTargetSoThatItsRealHostStandsOut) {
  struct Row {
    const char* address;
    Target expected;
  } const rows[] = {
      {"https://bank.example/login?next=%2F#top", {"https://", "bank.example", "/login?next=%2F#top"}},
      {"http://127.0.0.1:8080/a", {"http://", "127.0.0.1", ":8080/a"}},
      {"http://[::1]:8080/", {"http://", "[::1]", ":8080/"}},
      {"https://bank.example", {"https://", "bank.example", ""}},
      // The text before an @ is a user name: the page goes to the host after it.
      {"https://www.bank.example@evil.example/bank", {"https://www.bank.example@", "evil.example", "/bank"}},
      {"https://evil.example/@www.bank.example", {"https://", "evil.example", "/@www.bank.example"}},
      {"https://evil.example?@bank.example", {"https://", "evil.example", "?@bank.example"}},
      // The engine hands hosts over in their ASCII form: a look-alike name shows as what it is.
      {"https://xn--bnk-sla.example/", {"https://", "xn--bnk-sla.example", "/"}},
      // No host: shown whole.
      {"mailto:someone@bank.example", {"", "", "mailto:someone@bank.example"}},
      {"javascript:void(0)", {"", "", "javascript:void(0)"}},
      {"data:text/html,a://b", {"", "", "data:text/html,a://b"}},
      // Nothing can turn the text around or hide part of it.
      {"https://a.example/\u202Egnp.exe", {"https://", "a.example", "/%E2%80%AEgnp.exe"}},
      {"https://a.example/\x01\x7F", {"https://", "a.example", "/%01%7F"}},
      {"https://a.example/\xFF", {"https://", "a.example", "/%FF"}},
      {"https://bank.\u200Bexample/", {"https://", "bank.%E2%80%8Bexample", "/"}},
  };
  for (const Row& row : rows) EXPECT_EQ(TargetOf(row.address), row.expected) << row.address;
}

TEST(StatusBubble, ALongTargetLosesTheMiddleOfWhatFollowsTheHostNeverTheHost) {
  const std::string host(200, 'h');
  const std::string path = "/" + std::string(100, 'a') + std::string(100, 'z') + "/end";
  const Target target = TargetOf("https://" + host + ".example" + path);
  EXPECT_EQ(target.host, host + ".example");
  EXPECT_EQ(g_utf8_strlen(target.after.c_str(), -1), static_cast<glong>(kMostAfterHost));
  EXPECT_EQ(target.after.substr(0, 10), path.substr(0, 10));
  EXPECT_EQ(target.after.substr(target.after.size() - 4), "/end");
  EXPECT_NE(target.after.find("…"), std::string::npos);
}

TEST(StatusBubble, WhatNoRealAddressHasIsCutToo) {
  // A user name as long as a page, and a host longer than any name can be (a pasted 1 MiB).
  const Target target = TargetOf("https://" + std::string(5000, 'u') + "@" + std::string(1 << 20, 'h') + "/");
  EXPECT_EQ(g_utf8_strlen(target.before.c_str(), -1), static_cast<glong>(kMostBeforeHost));
  EXPECT_EQ(target.before.substr(0, 8), "https://");
  EXPECT_EQ(target.before.substr(target.before.size() - 2), "u@");
  EXPECT_EQ(g_utf8_strlen(target.host.c_str(), -1), static_cast<glong>(kMostHost));
  EXPECT_EQ(target.after, "/");
}

TEST(StatusBubble, SaysTheHoveredTargetThenWhatIsLoadingThenNothing) {
  EXPECT_EQ(TextFor("http://a.example/x", "http://b.example/"), (Text{"", {"http://", "a.example", "/x"}}));
  EXPECT_EQ(TextFor("", "http://b.example/"), (Text{"Loading ", {"http://", "b.example", "/"}}));
  EXPECT_EQ(TextFor("", ""), std::nullopt);
}

TEST(StatusBubble, MovesToTheOtherCornerWhenThePointerComesNear) {
  const Box left{0, 280, 200, 20};
  const Box right{400, 280, 200, 20};
  struct Row {
    Corner now;
    Box box;
    int x, y;
    Corner expected;
  } const rows[] = {
      {Corner::Left, left, 100, 290, Corner::Right},  // over it
      {Corner::Left, left, 205, 290, Corner::Right},  // within the margin
      {Corner::Left, left, 100, 272, Corner::Right},
      {Corner::Left, left, 100, 200, Corner::Left},  // far above
      {Corner::Left, left, 300, 290, Corner::Left},  // beside it
      {Corner::Right, right, 500, 290, Corner::Left},
      {Corner::Right, right, 100, 290, Corner::Right},  // the pointer where it was: it stays away
  };
  for (const Row& row : rows)
    EXPECT_EQ(CornerFor(row.now, row.box, row.x, row.y, 10), row.expected) << row.x << "," << row.y;
}

}  // namespace
