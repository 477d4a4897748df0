// The pages shown where a page could not be loaded: each says what happened and names the host,
// and nothing of the address or of the engine's message can become markup.
#include "toolkit/core/errorpages.h"

#include "toolkit/core/webpages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;
using testing::Not;
using tk::LoadErrorClass;

// Certificate and CannotShow stay out of the table: the loop demands the offer to reload, which a
// certificate page must not make, and CannotShow is tried with an address of another scheme.
TEST(ErrorPages, EachFailureSaysWhatHappenedNamesTheHostAndOffersReload) {
  const struct {
    LoadErrorClass error_class;
    const char* title;
  } rows[] = {
      {LoadErrorClass::NoSuchHost, "Server not found"},
      {LoadErrorClass::Refused, "Connection refused"},
      {LoadErrorClass::TimedOut, "The connection timed out"},
      {LoadErrorClass::ResetOrClosed, "The connection was cut off"},
      {LoadErrorClass::TooManyRedirects, "This page redirects in a loop"},
      {LoadErrorClass::Blocked, "This page was blocked"},
      {LoadErrorClass::Other, "This page could not be loaded"},
  };
  for (const auto& row : rows) {
    // The address carries a user, a port, a path and a query, so the host check below passes only
    // if all of these were cut away, while the code element keeps the address whole.
    const std::string page = tk::LoadErrorPage("http://user@shop.example:8080/cart?id=1", row.error_class, "");
    EXPECT_THAT(page, HasSubstr(std::string("<h1>") + row.title + "</h1>")) << tk::NameOf(row.error_class);
    EXPECT_THAT(page, HasSubstr("<strong>shop.example</strong>")) << tk::NameOf(row.error_class);
    EXPECT_THAT(page, HasSubstr("<code>http://user@shop.example:8080/cart?id=1</code>"));
    EXPECT_THAT(page, HasSubstr("Reload the page to try again."));
    EXPECT_THAT(page, HasSubstr("role=\"alert\""));  // read out as it shows
  }
  EXPECT_THAT(tk::LoadErrorPage("ftp://files.example/a", LoadErrorClass::CannotShow, ""),
              HasSubstr("<h1>This address cannot be shown</h1>"));
  // A certificate has no way around it: trying again cannot help.
  EXPECT_THAT(tk::LoadErrorPage("https://a.example/", LoadErrorClass::Certificate, ""), Not(HasSubstr("Reload")));
}

// Two classes with a message each: Other has nothing better to say and shows it, Refused has its
// own wording and leaves it out.
TEST(ErrorPages, TheEnginesMessageShowsOnlyWhereTheClassSaysLittle) {
  EXPECT_THAT(tk::LoadErrorPage("http://a.example/", LoadErrorClass::Other, "Could not parse HTTP response"),
              HasSubstr("Could not parse HTTP response"));
  EXPECT_THAT(tk::LoadErrorPage("http://a.example/", LoadErrorClass::Refused, "Connection refused by 127.0.0.1"),
              Not(HasSubstr("127.0.0.1")));
}

TEST(ErrorPages, NothingOfTheAddressTheMessageOrTheTypedWordsBecomesMarkup) {
  // Holds the five characters that matter in markup: both angle brackets, the ampersand and both
  // quotes.
  const std::string hostile = "<script>alert(1)</script>&\"'";
  // The ampersand must be escaped before or together with the rest; done last, it would turn &lt;
  // into &amp;lt;.
  const std::string escaped = "&lt;script&gt;alert(1)&lt;/script&gt;&amp;&quot;&#39;";
  // The same text goes in by five ways: path, host, the rest of an unknown scheme, the engine's
  // message and typed words. The message needs class Other, which shows it.
  for (const std::string& page :
       {tk::LoadErrorPage("http://a.example/" + hostile, LoadErrorClass::Refused, ""),
        tk::LoadErrorPage("http://" + hostile + "/", LoadErrorClass::NoSuchHost, ""),
        tk::LoadErrorPage("x:" + hostile, LoadErrorClass::CannotShow, ""),
        tk::LoadErrorPage("http://a.example/", LoadErrorClass::Other, hostile), tk::NotAnAddressPage(hostile)}) {
    EXPECT_THAT(page, Not(HasSubstr("<script>")));
    // Needed beside the check above, which a page that simply dropped the text would also pass.
    EXPECT_THAT(page, HasSubstr(escaped));
  }
}

TEST(ErrorPages, APastedPageOfTextIsShownAbridgedAsTheEngineTakesSecondsOverALineOfAMillionLetters) {
  // 1 << 20 is 1,048,576 letters without a break.
  const std::string mib(1 << 20, 'a');
  for (const std::string& page : {tk::LoadErrorPage("https://" + mib, LoadErrorClass::NoSuchHost, mib),
                                  tk::LoadErrorPage("https://a.example/" + mib, LoadErrorClass::Other, mib),
                                  tk::NotAnAddressPage(mib + " " + mib), tk::CrashPage("https://" + mib)}) {
    // The limit covers the whole page, markup included, so address and message must both be cut
    // where both are long.
    EXPECT_LT(page.size(), 10'000u);
    EXPECT_THAT(page, HasSubstr("…"));
  }
  // Fifteen characters are short enough to be shown uncut.
  EXPECT_THAT(tk::NotAnAddressPage("python tutorial"), Not(HasSubstr("…")));
}

// The heading, the words as typed and the assurance are checked apart, so a failure tells which is
// missing.
TEST(ErrorPages, WordsTypedAreShownAndSaidNotToHaveGoneAnywhere) {
  const std::string page = tk::NotAnAddressPage("python tutorial");
  EXPECT_THAT(page, HasSubstr("<h1>This is not a web address</h1>"));
  EXPECT_THAT(page, HasSubstr("<code>python tutorial</code>"));
  EXPECT_THAT(page, HasSubstr("not been sent anywhere"));
}

TEST(ErrorPages, TypedTextIsWordsWhereItHasSpacesAndNoSchemeOrPathBeforeThem) {
  const struct {
    const char* typed;
    bool words;
  } rows[] = {
      {"python tutorial", true},
      {"  what is a.example  ", true},
      {"a.example b", true},
      {"python", false},  // one word: perhaps a host
      {"example.com/a b", false},
      {"https://a.example/a b", false},
      {"localhost:8080 x", false},
      {"/tmp/a b.html", false},
      {"about:blank", false},
      {"   ", false},
      {"", false},
  };
  // Spaces at the ends do not count: the padded question is words, blanks alone are not. A colon
  // or slash before the first inner space rules words out, as in "localhost:8080 x"; a dot does
  // not, as in "a.example b".
  for (const auto& row : rows) EXPECT_EQ(tk::IsWords(row.typed), row.words) << row.typed;
}

}  // namespace
