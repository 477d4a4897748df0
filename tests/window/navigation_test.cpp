/*
 * Drives the address field and the navigation buttons of a real form against a local server, and
 * judges the result by the requests that arrive, the text shown and the field's content. The base
 * fixture first brings up the form with its start page, then the server gets its pages. Where a
 * load is expected, the tests wait for it to finish; where none is, they let a fixed time pass and
 * check that nothing changed. Dialogs are recorded, so an unexpected message box fails a test.
 */
#include <gtest/gtest.h>

#include <string>

#include "main_form.h"
#include "support/http_server.h"
#include "support/input.h"
#include "support/recording_dialogs.h"

namespace {

using namespace testing_support;

class Navigation : public MainForm {
 protected:
  void SetUp() override {
    MainForm::SetUp();
    // page + 1 skips the slash, so "/one" serves the text "page one".
    for (const char* page : {"/one", "/two", "/three"})
      server.Page(page, std::string("<p>page ") + (page + 1) + "</p>");
    server.HeldPage("/held");
  }
  std::u16string Address(const std::string& path) { return tk::FromUtf8(server.Url(path)); }
  std::string Shown() { return ShownText(view()); }
  // Sets the text in one go, then moves the focus to the field, as a user's typing would leave it.
  void Type(const std::u16string& text) {
    form->Edit1->SetText(text);
    gtk_widget_grab_focus(form->Edit1->Widget());
  }
  // Loads a page as the user does: types its address and presses Enter.
  void Visit(const std::string& path) {
    Type(Address(path));
    SendKey(form->Edit1->Widget(), GDK_KEY_Return);
    // A failed ASSERT leaves only this helper: the test is marked as failed but goes on after
    // Visit.
    ASSERT_TRUE(WaitForLoads());
  }
  // Looks at the whole request list, not at a difference, so the tests call it before their first
  // page load from the server.
  bool NothingHappens() {
    RunFor(300ms);
    return !webkit_web_view_is_loading(view()) && server.Requests().empty();
  }

  HttpServer server;
  RecordingDialogs dialogs;
};

TEST_F(Navigation, GoAndEnterLoadTheTypedAddressAndLeaveTheFieldAsTyped) {
  const struct {
    const char* how;
    std::function<void(TForm1&)> act;
  } ways[] = {
      {"Go", [](TForm1& f) { Click(f.ButtonGo->Widget()); }},
      {"Enter", [](TForm1& f) { SendKey(f.Edit1->Widget(), GDK_KEY_Return); }},
      {"keypad Enter", [](TForm1& f) { SendKey(f.Edit1->Widget(), GDK_KEY_KP_Enter); }},
      {"Shift+Enter", [](TForm1& f) { SendKey(f.Edit1->Widget(), GDK_KEY_Return, GDK_SHIFT_MASK); }},
      {"Ctrl+Enter", [](TForm1& f) { SendKey(f.Edit1->Widget(), GDK_KEY_Return, GDK_CONTROL_MASK); }},
  };
  int loads = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    // A path of its own for each way, "/1" for Go up to "/5" for Ctrl+Enter, so the expected count
    // is 1 every time and an earlier load cannot pass for this one.
    const std::string path = std::string("/") + std::to_string(++loads);
    server.Page(path, "<p>" + std::string(way.how) + "</p>");
    Type(Address(path));
    way.act(*form);
    ASSERT_TRUE(WaitForLoads());
    EXPECT_EQ(server.RequestCount(path), 1);
    EXPECT_EQ(ViewUri(view()), server.Url(path));
    EXPECT_EQ(Shown(), way.how);
    EXPECT_EQ(form->Edit1->Text(), Address(path));
  }
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(Navigation, EnterInAnEmptyFieldDoesNothingAndGoWithItIsHarmless) {
  Type(u"");
  SendKey(form->Edit1->Widget(), GDK_KEY_Return);
  EXPECT_TRUE(NothingHappens());
  Click(form->ButtonGo->Widget());
  EXPECT_TRUE(NothingHappens());
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(form->Edit1->Text(), u"");
  EXPECT_NE(Shown().find("Tarnwick."), std::string::npos) << "the start page stays";
}

TEST_F(Navigation, SpacesGoToTheViewWhichIgnoresThemAroundAnAddress) {
  Type(u"   ");
  SendKey(form->Edit1->Widget(), GDK_KEY_Return);
  Click(form->ButtonGo->Widget());
  EXPECT_TRUE(NothingHappens());
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(form->Edit1->Text(), u"   ");

  // The request must arrive at plain /one, which shows that the spaces did not become part of the
  // address, while the field keeps them.
  const std::u16string padded = u"  " + Address("/one") + u"  ";
  Type(padded);
  SendKey(form->Edit1->Widget(), GDK_KEY_Return);
  ASSERT_TRUE(WaitForLoads());
  EXPECT_EQ(server.RequestCount("/one"), 1);
  EXPECT_EQ(form->Edit1->Text(), padded);
}

TEST_F(Navigation, OnlyKeyCodesThirteenAndTenNavigateWhateverTheCharacterAndShift) {
  // 11 and 14 lie just outside the two accepted codes, and 13 + 256 = 269 has 13 as its low byte,
  // so it would catch a handler that cuts the code to 8 bits. The rows with key 0 show that a line
  // feed or carriage return as the character is not enough.
  const struct {
    std::uint16_t key;
    char16_t key_char;
    tk::ShiftState shift;
    bool navigates;
  } cases[] = {
      {13, 0, {}, true},
      {10, 0, {}, true},
      {13, u'x', {tk::ShiftKey::Shift, tk::ShiftKey::Ctrl, tk::ShiftKey::Alt}, true},
      {0, u'\n', {}, false},
      {0, u'\r', {}, false},
      {9, 0, {}, false},
      {27, 0, {}, false},
      {'A', u'a', {}, false},
      {11, 0, {}, false},
      {14, 0, {}, false},
      {13 + 256, 0, {}, false},
  };
  int loads = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Type(Address("/one"));
    // Copies, because the table is const and the handler is given variables it might change.
    std::uint16_t key = c.key;
    char16_t key_char = c.key_char;
    // Called directly, without a GTK event, so that a code can be paired with a character no real
    // key would send with it.
    form->Edit1KeyDown(form->Edit1, key, key_char, c.shift);
    EXPECT_EQ(key, c.key) << "the key goes on unchanged";
    EXPECT_EQ(key_char, c.key_char);
    if (c.navigates) {
      ASSERT_TRUE(WaitForLoads());
      ++loads;
    } else {
      RunFor(100ms);
    }
    // The count is cumulative: it reaches 3 after the first three rows and must stay 3 through the
    // other eight.
    EXPECT_EQ(server.RequestCount("/one"), loads);
  }
}

TEST_F(Navigation, ThePageThatLoadsAfterEnterGetsTheKeysAndEnterInTheFieldAgainLoadsAgain) {
  Visit("/one");
  EXPECT_EQ(gtk_window_get_focus(form->Window()), GTK_WIDGET(view()));
  // The load has moved the focus to the page, so the field has to take it back before Enter is
  // sent.
  gtk_widget_grab_focus(form->Edit1->Widget());
  SendKey(form->Edit1->Widget(), GDK_KEY_Return);
  ASSERT_TRUE(WaitForLoads());
  EXPECT_EQ(server.RequestCount("/one"), 2);
}

TEST_F(Navigation, BackAndForwardMoveThroughHistoryAndDoNothingAtItsEnds) {
  // Only the start page has been shown, so there is no entry in either direction.
  Click(form->ButtonBack->Widget());
  Click(form->ButtonForward->Widget());
  EXPECT_TRUE(NothingHappens());

  Visit("/one");
  Visit("/two");
  Visit("/three");
  Click(form->ButtonForward->Widget());
  // No load is expected at the newest entry, so there is no end to wait for; the pause gives a
  // wrong one time to show.
  RunFor(200ms);
  EXPECT_EQ(Shown(), "page three");

  const struct {
    tk::TButton* button;
    const char* shown;
  } steps[] = {{form->ButtonBack, "page two"},
               {form->ButtonBack, "page one"},
               {form->ButtonForward, "page two"},
               {form->ButtonForward, "page three"}};
  for (const auto& step : steps) {
    Click(step.button->Widget());
    ASSERT_TRUE(WaitForLoads());
    EXPECT_EQ(Shown(), step.shown);
  }
  // From page three, two steps back reach page one; the third click below has nowhere to go.
  Click(form->ButtonBack->Widget());
  ASSERT_TRUE(WaitForLoads());
  Click(form->ButtonBack->Widget());
  ASSERT_TRUE(WaitForLoads());
  EXPECT_EQ(Shown(), "page one");
  Click(form->ButtonBack->Widget());
  RunFor(200ms);
  EXPECT_EQ(Shown(), "page one") << "nothing before the first page";
  EXPECT_TRUE(dialogs.Shown().empty());
  // Still the address typed by the last Visit: moving through history does not rewrite the field.
  EXPECT_EQ(form->Edit1->Text(), Address("/three"));
}

TEST_F(Navigation, ReloadFetchesThePageAgain) {
  Visit("/one");
  Click(form->ButtonReload->Widget());
  ASSERT_TRUE(WaitForLoads());
  // One request for the visit and one for the reload, so the page did not come from a cache.
  EXPECT_EQ(server.RequestCount("/one"), 2);
  EXPECT_EQ(Shown(), "page one");
}

TEST_F(Navigation, StopEndsALoadTheServerHoldsOpenAndKeepsThePreviousPage) {
  Visit("/one");
  Type(Address("/held"));
  Click(form->ButtonGo->Widget());
  // Stop is clicked only after the request has reached the server; earlier, it could end the load
  // before the server had held anything.
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount("/held") == 1; }));
  ASSERT_TRUE(webkit_web_view_is_loading(view()));
  Click(form->ButtonStop->Widget());
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(view()); }));
  EXPECT_EQ(ViewUri(view()), server.Url("/one"));
  EXPECT_EQ(Shown(), "page one");
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(Navigation, HomeAsksTheViewForTheHomePageAndLeavesTheField) {
  // Made after SetUp, so the start page is already loaded. Blocking the navigation lets the test
  // read the address asked for without depending on the home page's host.
  ViewObserver observer(view(), /*block_navigation=*/true);
  Type(u"typed");
  Click(form->ButtonHome->Widget());
  ASSERT_TRUE(RunUntil([&] { return !observer.Navigations().empty(); }));
  EXPECT_EQ(observer.Navigations().front(), tk::ToUtf8(std::u16string(HomePageUrl)));
  EXPECT_EQ(form->Edit1->Text(), u"typed");
}

}  // namespace
