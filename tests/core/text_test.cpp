/*
 * Checks the conversion between UTF-16 and UTF-8 in both directions. Valid text must survive the
 * round trip, and malformed input must turn into U+FFFD instead of being dropped.
 */
#include "toolkit/core/text.h"

#include <gtest/gtest.h>

namespace {

using tk::FromUtf8;
using tk::ToUtf8;

TEST(Text, RoundTripsEveryPlane) {
  const std::u16string samples[] = {u"", u"plain ascii", u"今のブラウザ", u"emoji \U0001F600 end", u"\u00e9\u0000x"};
  for (const auto& sample : samples) EXPECT_EQ(FromUtf8(ToUtf8(sample)), sample);
  // A round trip alone would also pass if both directions shared a mistake, so these bytes are
  // fixed.
  EXPECT_EQ(ToUtf8(u"今"), "\xE4\xBB\x8A");
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Text, UnpairedSurrogatesBecomeReplacementCharacters) {
  const struct {
    std::u16string input;
    std::string utf8;
  } cases[] = {
      {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
      {std::u16string(1, char16_t(0xDC00)) + u"a",
       "\xEF\xBF\xBD"
       "a"},
      {std::u16string{u'a', char16_t(0xD83D)}, "a\xEF\xBF\xBD"},
      {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.input), c.utf8);
}

TEST(Text, InvalidUtf8BecomesReplacementCharacters) {
  // Bad bytes are replaced one by one: A0 may not follow ED, so ED A0 80 gives three marks, while
  // a sequence cut off after C3 gives one.
  const struct {
    std::string input;
    std::u16string text;
  } cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xC3", u"a\uFFFD"},                    // truncated sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xE4\xBB\x8A!", u"今!"},
  };
  for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.input), c.text) << c.input;
}

}  // namespace
