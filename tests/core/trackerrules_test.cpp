/*
 * Checks how lines of an Adblock-style filter list become the JSON of WebKit's content rules. The
 * first test converts single lines and compares the complete JSON text, or "" where a line gives
 * no rule. The second converts a small list and checks the order of the rules and the counts. The
 * comparison is by text, so the order of keys and the escaping matter as well as the meaning.
 */
#include "toolkit/core/trackerrules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using tk::trackers::Convert;
using tk::trackers::RuleOf;

// The rule's JSON, or "" for none.
std::string JsonOf(const std::string& line) {
  const std::optional<tk::trackers::Rule> rule = RuleOf(line);
  return rule ? rule->json : "";
}

// Starts with a comma because it is appended directly after the url-filter value. Anything passed
// to Block as "more" must start with one too.
constexpr char kThirdPartyBlock[] = R"(,"load-type":["third-party"])";

// The filter is pasted in unchanged, so callers give it already escaped for JSON: the two
// backslashes in a raw string such as t\\.test are one backslash to the regular expression.
std::string Block(const std::string& filter, const std::string& more = "") {
  return R"({"trigger":{"url-filter":")" + filter + "\"" + kThirdPartyBlock + more + R"(},"action":{"type":"block"}})";
}

TEST(TrackerRules, EachFormOfRuleBecomesWebKitsRule) {
  // A ^ that ends a plain host becomes [:/], while elsewhere, as after mkto-*.com, it becomes the
  // class of all characters but letters, digits and _.%-. The optional group before a host must
  // end in a dot, so t.test covers a.t.test but not at.test. Resource types come out sorted and
  // without repeats: of the nine names in the t.test row, ping, xhr, websocket and other all
  // become "raw", which leaves six. A line with one option that cannot be expressed is dropped
  // whole, since a rule without that option would match something else.
  const struct {
    std::string line;
    std::string json;
  } cases[] = {
      // A whole host and its subdomains, third party whatever the rule says.
      {"||scorecardresearch.com^", Block(R"(^[^:]+://+([^:/]+\\.)?scorecardresearch\\.com[:/])")},
      {"||nr-data.net^$third-party", Block(R"(^[^:]+://+([^:/]+\\.)?nr-data\\.net[:/])")},
      {"  ||a-b.test^\r", Block(R"(^[^:]+://+([^:/]+\\.)?a-b\\.test[:/])")},
      // A path on a host; wildcards; separators elsewhere; the start and end anchors.
      {"||facebook.com/tr/", Block(R"(^[^:]+://+([^:/]+\\.)?facebook\\.com/tr/)")},
      {"||facebook.com/tr?", Block(R"(^[^:]+://+([^:/]+\\.)?facebook\\.com/tr\\?)")},
      {"||mkto-*.com^$third-party", Block(R"(^[^:]+://+([^:/]+\\.)?mkto-.*\\.com[^a-zA-Z0-9_.%-])")},
      {"-logging.nextmedia.com^", Block(R"(-logging\\.nextmedia\\.com[^a-zA-Z0-9_.%-])")},
      {"|https://a.pr-cy.ru^$third-party", Block(R"(^https://a\\.pr-cy\\.ru[^a-zA-Z0-9_.%-])")},
      {"/track.js|", Block(R"(/track\\.js$)")},
      {"/cdn-cgi/pe/bag2?r[]=*x.de", Block(R"(/cdn-cgi/pe/bag2\\?r\\[\\]=.*x\\.de)")},
      // Types: the list's names, WebKit's, once each.
      {"||ga.test^$script,third-party,xmlhttprequest",
       Block(R"(^[^:]+://+([^:/]+\\.)?ga\\.test[:/])", R"(,"resource-type":["raw","script"])")},
      {"||t.test^$image,ping,xhr,stylesheet,font,media,websocket,other,subdocument",
       Block(R"(^[^:]+://+([^:/]+\\.)?t\\.test[:/])",
             R"(,"resource-type":["document","font","image","media","raw","style-sheet"])")},
      // Domains: included or excluded, lower case, with their subdomains.
      {"||t.test^$domain=A.test|b.test",
       Block(R"(^[^:]+://+([^:/]+\\.)?t\\.test[:/])", R"(,"if-domain":["*a.test","*b.test"])")},
      {"||t.test^$domain=~a.test", Block(R"(^[^:]+://+([^:/]+\\.)?t\\.test[:/])", R"(,"unless-domain":["*a.test"])")},
      // Exceptions undo blocks; third party only where they say so.
      {"@@||t.test/ok.js$script",
       R"({"trigger":{"url-filter":"^[^:]+://+([^:/]+\\.)?t\\.test/ok\\.js","resource-type":["script"]},)"
       R"("action":{"type":"ignore-previous-rules"}})"},
      {"@@||t.test^$third-party",
       R"({"trigger":{"url-filter":"^[^:]+://+([^:/]+\\.)?t\\.test[:/]","load-type":["third-party"]},)"
       R"("action":{"type":"ignore-previous-rules"}})"},
      // Not network rules.
      {"", ""},
      {"! a comment", ""},
      {"[Adblock Plus 1.1]", ""},
      {"example.com##.ad", ""},
      {"example.com#@#.ad", ""},
      // Left out: what WebKit cannot say the same way.
      {"/^https:\\/\\/cdn\\.x\\.net\\/a$/$script,third-party", ""},
      {"||t.test^$important", ""},
      {"||t.test^$script,redirect=noop.js", ""},
      {"||t.test^$csp=script-src 'none'", ""},
      {"||t.test^$removeparam=utm_source", ""},
      {"||t.test^$badfilter", ""},
      {"||t.test^$popup", ""},
      {"||t.test^$document", ""},
      {"||t.test^$~third-party", ""},
      {"||t.test^$~script", ""},
      {"||t.test^$domain=a.test|~b.a.test", ""},
      {"||t.test^$domain=wayfair.*", ""},
      {"||t.test^$unknown-option", ""},
      {"$ping,third-party", ""},
      {"*", ""},
      {"||bücher.test^", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonOf(c.line), c.json) << c.line;
}

TEST(TrackerRules, AListGivesItsBlocksThenItsExceptionsAndCountsWhatWasLeftOut) {
  // Of these eight lines, the two plain blocks and the exception count as converted, and
  // $important as skipped. The header, the comment, the ##.ad line and the empty line are in
  // neither count. The exception stands first here but must come out last, because
  // ignore-previous-rules only undoes rules that precede it.
  const tk::trackers::Conversion conversion = Convert(
      "[Adblock Plus 1.1]\n"
      "! Title: a list\n"
      "@@||a.test/ok.js\n"
      "||a.test^\n"
      "example.com##.ad\n"
      "||b.test^$important\n"
      "\n"
      "||c.test^$third-party\n");
  EXPECT_EQ(conversion.converted, 3);
  EXPECT_EQ(conversion.skipped, 1);
  // The trailing [:/] matters: the exception also names a.test, but with /ok after it, so this
  // search can only find the block. Four backslashes here are the two in the JSON text.
  const size_t a = conversion.json.find("a\\\\.test[:/]"), c = conversion.json.find("c\\\\.test[:/]"),
               exception = conversion.json.find("ignore-previous-rules");
  // Only this position needs a check of its own. A missing a or c would be npos, the largest
  // size_t, and fail a comparison below, but a missing exception would let c < exception pass.
  ASSERT_NE(exception, std::string::npos) << conversion.json;
  EXPECT_LT(a, c);
  EXPECT_LT(c, exception);
  EXPECT_EQ(conversion.json.front(), '[');
  EXPECT_EQ(conversion.json.back(), ']');
  // A list without any rules still has to give a valid JSON array.
  EXPECT_EQ(Convert("! nothing\n").json, "[]");
}

}  // namespace
