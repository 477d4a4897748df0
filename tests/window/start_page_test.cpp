/*
 * Compares the start page with its expected form twice: as source text, and as the document the
 * view holds after parsing it. The form tests reduce the document to one line and compare that
 * with a line built from the same home page address, at opening, after the menu command and after
 * a reload. They also check that the menu command leaves the address field alone.
 */
#include <gtest/gtest.h>

#include "main_form.h"
#include "support/http_server.h"

namespace {

using namespace testing_support;

TEST(StartPageText, IsFiveLinesJoinedByLineFeeds) {
  EXPECT_EQ(HomePageUrl.substr(0, 7), u"http://");
  const std::u16string url(HomePageUrl);
  const std::u16string expected =
      u"<html><body><font size=\"+3\" color=\"green\">Tarnwick.</font><br>\n"
      u"<font size=\"+2\" color=\"blue\">for Halverd</font><br>\n"
      u"<font size=\"+1\" color=\"red\">Web Browser software.</font><br><br>\n"
      u"<a href=\"" +
      url + u"\">" + url +
      u"</a>\n"
      u"</body></html>";
  // Compared whole, so a changed space or line feed fails too; the address must appear twice, as
  // link target and as link text.
  EXPECT_EQ(StartPageHtml, expected);
}

// What the shown document holds, read back from the page.
std::string StartPageAsShown(WebKitWebView* view) {
  // Gives "size color text" for each font element, then "href text" for each link, joined by "|".
  // getAttribute returns the address as written, where a.href would give it normalized, perhaps
  // with a slash added.
  return Evaluate(view,
                  "Array.from(document.querySelectorAll('font'))"
                  "  .map(f => f.getAttribute('size') + ' ' + f.color + ' ' + f.textContent)"
                  "  .concat(Array.from(document.links).map(a => a.getAttribute('href') + ' ' + a.textContent))"
                  "  .join('|')");
}

std::string Expected() {
  const std::string url = tk::ToUtf8(std::u16string(HomePageUrl));
  return "+3 green Tarnwick.|+2 blue for Halverd|+1 red Web Browser software.|" + url + " " + url;
}

using StartPage = MainForm;

TEST_F(StartPage, TheWindowOpensOnItWithTheAddressFieldEmpty) {
  EXPECT_EQ(StartPageAsShown(view()), Expected());
  EXPECT_EQ(form->Edit1->Text(), u"");
}

TEST_F(StartPage, SetPageHtmlSourceBringsItBackAndLeavesTheAddressField) {
  HttpServer server;
  server.Page("/other", "<p>another page</p>");
  form->Edit1->SetText(u"typed by the user");
  form->WebBrowser1->Navigate(tk::FromUtf8(server.Url("/other")));
  ASSERT_TRUE(WaitForLoads());
  // Makes sure the start page is really gone, or the check after the menu command would prove
  // nothing.
  ASSERT_EQ(Evaluate(view(), "document.body.innerText"), "another page");

  gtk_menu_item_activate(GTK_MENU_ITEM(form->MenuItemSetSource->Widget()));
  ASSERT_TRUE(WaitForLoads());
  EXPECT_EQ(StartPageAsShown(view()), Expected());
  EXPECT_EQ(form->Edit1->Text(), u"typed by the user");

  // Again while it is shown: the same page again.
  gtk_menu_item_activate(GTK_MENU_ITEM(form->MenuItemSetSource->Widget()));
  // Identical content cannot show that anything happened, so the finished load is what proves the
  // second command ran.
  ASSERT_TRUE(WaitForLoads());
  EXPECT_EQ(StartPageAsShown(view()), Expected());
}

TEST_F(StartPage, ReloadKeepsIt) {
  form->WebBrowser1->Reload();
  ASSERT_TRUE(WaitForLoads());
  EXPECT_EQ(StartPageAsShown(view()), Expected());
}

}  // namespace
