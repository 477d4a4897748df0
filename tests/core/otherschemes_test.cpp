// Which addresses go to other programs rather than to the web view.
#include "toolkit/core/otherschemes.h"

#include <gtest/gtest.h>

namespace {

TEST(OtherSchemes, MailTelephonyAndWhatTheDesktopHandlesGoToOtherProgramsNeverToTheView) {
  const struct {
    const char* address;
    bool has_program;
    bool other;
  } rows[] = {
      {"mailto:someone@example.org", true, true},
      {"MAILTO:someone@example.org", false, true},  // said to have no program, but asked about
      {"tel:+4912345", false, true},
      {"magnet:?xt=urn:btih:0", false, true},
      {"steam://run/1", true, true},    // a program of the desktop's for a scheme of its own
      {"steam://run/1", false, false},  // none: the view's page says it cannot show it
      {"foo:bar", false, false},
      {"http://a.example/", true, false},  // the view's own, whatever the desktop says
      {"https://a.example/", true, false},
      {"file:///tmp/a.html", true, false},
      {"about:blank", true, false},
      {"data:text/html,x", true, false},
      {"javascript:alert(1)", true, false},
      {"ftp://files.example/", true, false},
      {"localhost:8080", true, false},  // as the address field takes it: host and port
      {"", true, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(tk::IsForOtherProgram(row.address, row.has_program), row.other) << row.address << " " << row.has_program;
}

TEST(OtherSchemes, TheSchemeIsReadInLowerCaseAndOnlyWhereThereIsOne) {
  EXPECT_EQ(tk::SchemeOfAddress("MailTo:x"), "mailto");
  EXPECT_EQ(tk::SchemeOfAddress("web+app:x"), "web+app");
  EXPECT_EQ(tk::SchemeOfAddress("no scheme"), "");
  EXPECT_EQ(tk::SchemeOfAddress(":x"), "");
  EXPECT_EQ(tk::SchemeOfAddress("1a:x"), "");
}

}  // namespace
