// The gate every command passes, and what a handler stands for from what it did in a dry run:
// one command of the layer's, with the field's text read as its marker wherever it lies in the
// address; anything more, or less, stands for nothing.
#include "toolkit/core/dryrun.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

using tk::Act;
using tk::DryRun;
using tk::DryRunText;
using tk::Gate;
using tk::UString;
using tk::WindowCommand;

// Common base of Field and Browser: it supplies the class name and hands Component a null pointer,
// so a test can make either as a plain local variable.
class Thing : public tk::Component {
 public:
  Thing() : Component(nullptr) {}
  std::string_view ClassName() const override { return "Thing"; }
};

// A field as the layer's has it: its text reads as the marker in a dry run.
struct Field : Thing {
  UString text = u"typed";
  // Outside a dry run DryRunText gives an empty optional, and the member's own text comes back;
  // during one, the marker takes its place.
  UString Text() const { return DryRunText(*this).value_or(text); }
};

// Commands as the layer's are made: through the gate.
struct Browser : Thing {
  // Raised only inside the functions handed to Gate, so a command that was merely noted leaves it
  // unchanged.
  int carried_out = 0;
  void Navigate(const UString& address) {
    Gate({Act::Navigate, this, address}, [&] { ++carried_out; });
  }
  void Do(Act act) {
    Gate({act, this}, [&] { ++carried_out; });
  }
  int Ask() {
    // The -1 is the dry answer. It cannot be mistaken for a real one, since the count is raised
    // before it is returned and real answers start at 1.
    return Gate({Act::Message, this}, -1, [&] { return ++carried_out; });
  }
};

TEST(DryRun, OnlyWhileItLivesAreActsNotedInsteadOfCarriedOut) {
  Browser browser;
  Field field;
  browser.Do(Act::Reload);
  EXPECT_EQ(field.Text(), u"typed");
  {
    // The braces bound the dry run: it begins here and ends with the block, so the Stop after it
    // is carried out again.
    DryRun run;
    browser.Do(Act::Reload);
    browser.Navigate(field.Text());
    EXPECT_NE(field.Text(), u"typed");
    // Asserted, not just expected: the lines below index two entries.
    ASSERT_EQ(run.Noted().size(), 2u);
    EXPECT_EQ(run.Noted()[0].act, Act::Reload);
    EXPECT_EQ(run.Noted()[0].target, &browser);
    EXPECT_EQ(run.Noted()[1].argument, field.Text());
  }
  browser.Do(Act::Stop);
  // The Reload before the block and the Stop after it; the two commands between were only noted.
  EXPECT_EQ(browser.carried_out, 2);
  EXPECT_EQ(field.Text(), u"typed");
}

TEST(DryRun, ACommandWithAnAnswerAnswersItsDryAnswerInADryRun) {
  Browser browser;
  EXPECT_EQ(browser.Ask(), 1);
  {
    DryRun run;
    EXPECT_EQ(browser.Ask(), -1);
    ASSERT_EQ(run.Noted().size(), 1u);
    EXPECT_EQ(run.Noted()[0].act, Act::Message);
  }
  // Two and not three: the dry Ask did not run its function.
  EXPECT_EQ(browser.Ask(), 2);
}

TEST(DryRun, EachFieldHasAMarkerOfItsOwnThatNoTextHas) {
  Field first, second;
  DryRun run;
  EXPECT_EQ(first.Text(), first.Text());
  EXPECT_NE(first.Text(), second.Text());
  EXPECT_NE(first.Text(), u"");
  EXPECT_NE(first.Text(), u"0");
  // Nor is one marker found inside another: the eleventh field's holds no part that is the second's.
  std::vector<Field> more(9);
  // Two fields were asked above and these nine make eleven. Counted from zero, the second is 1 and
  // the eleventh 10, so bare numbers as markers would fail the search below.
  for (Field& field : more) field.Text();
  const UString eleventh = more.back().Text();
  EXPECT_EQ(eleventh.find(second.Text()), UString::npos);
}

TEST(DryRun, AClickHandlerStandsForTheOneCommandItGave) {
  Browser browser;
  Field field;
  struct Case {
    const char* what;
    std::function<void()> handler;
    std::optional<WindowCommand> stands_for;
  };
  // The table is built before the dry run starts, but its functions read field.Text() when called,
  // so they get the marker and not the typed text.
  const Case cases[] = {
      {"back", [&] { browser.Do(Act::GoBack); }, WindowCommand::Back},
      {"forward", [&] { browser.Do(Act::GoForward); }, WindowCommand::Forward},
      {"reload", [&] { browser.Do(Act::Reload); }, WindowCommand::Reload},
      {"stop", [&] { browser.Do(Act::Stop); }, WindowCommand::Stop},
      {"close", [&] { browser.Do(Act::Close); }, WindowCommand::Exit},
      {"terminate", [&] { browser.Do(Act::Terminate); }, WindowCommand::Exit},
      {"a fixed address", [&] { browser.Navigate(u"http://home.example/"); }, WindowCommand::Home},
      {"the field's text (Go)", [&] { browser.Navigate(field.Text()); }, std::nullopt},
      {"the field's text with https:// in front (Go)", [&] { browser.Navigate(u"https://" + field.Text()); },
       std::nullopt},
      {"the field's text with a path after it (Go)", [&] { browser.Navigate(field.Text() + u"/index.html"); },
       std::nullopt},
      {"nothing", [] {}, std::nullopt},
      {"two commands",
       [&] {
         // Either command alone stands for a button, as the rows above show; together they stand
         // for nothing.
         browser.Do(Act::Stop);
         browser.Do(Act::Reload);
       },
       std::nullopt},
      {"a message box", [&] { browser.Ask(); }, std::nullopt},
      {"markup", [&] { browser.Do(Act::LoadMarkup); }, std::nullopt},
      {"a script", [&] { browser.Do(Act::RunScript); }, std::nullopt},
      {"the field's text set", [&] { browser.Do(Act::SetText); }, std::nullopt},
      {"print", [&] { browser.Do(Act::Print); }, std::nullopt},
      {"zoom", [&] { browser.Do(Act::ZoomIn); }, std::nullopt},
      {"a click", [&] { browser.Do(Act::Click); }, std::nullopt},
  };
  DryRun run;
  for (const Case& c : cases) {
    // Notes pile up within a run. Without this, the second row would find two commands and stand
    // for nothing.
    run.Clear();
    c.handler();
    EXPECT_EQ(run.ClickStandsFor(), c.stands_for) << c.what;
  }
  EXPECT_EQ(browser.carried_out, 0);
}

TEST(DryRun, AFieldIsTheAddressFieldWhenItsEnterNavigatesToItsOwnText) {
  Browser browser;
  Field address, other;
  DryRun run;
  browser.Navigate(address.Text());
  EXPECT_TRUE(run.EnterNavigatesTo(address));
  EXPECT_FALSE(run.EnterNavigatesTo(other));

  run.Clear();
  browser.Navigate(other.Text());
  EXPECT_FALSE(run.EnterNavigatesTo(address));

  run.Clear();
  // Text in front of the marker does not matter, as long as the marker is in the address.
  browser.Navigate(u"https://" + address.Text());
  EXPECT_TRUE(run.EnterNavigatesTo(address));

  run.Clear();
  browser.Navigate(u"http://home.example/");
  EXPECT_FALSE(run.EnterNavigatesTo(address));

  run.Clear();
  browser.Navigate(address.Text());
  // The address is still the field's own, but a second command beside it spoils the match.
  browser.Do(Act::Reload);
  EXPECT_FALSE(run.EnterNavigatesTo(address));
}

TEST(DryRun, StopNamesTheControlItStops) {
  Browser browser;
  DryRun run;
  browser.Do(Act::Stop);
  // The answer is the very object whose Stop was noted, compared by pointer; null means no Stop
  // was noted.
  EXPECT_EQ(run.StopTarget(), &browser);
  run.Clear();
  browser.Do(Act::Reload);
  EXPECT_EQ(run.StopTarget(), nullptr);
}

}  // namespace
