// What a handler stands for, from what it did in a dry run: one command of the layer's, with
// the field's text read as its marker; anything more, or less, stands for nothing.
#include "toolkit/core/dryrun.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using tk::Act;
using tk::DryRun;
using tk::DryRunText;
using tk::NotedInDryRun;
using tk::UString;
using tk::WindowCommand;

class Thing : public tk::Component {
 public:
  Thing() : Component(nullptr) {}
  std::string_view ClassName() const override { return "Thing"; }
};

// A field as the layer's has it: its text reads as the marker in a dry run.
struct Field : Thing {
  UString text = u"typed";
  UString Text() const { return DryRunText(*this).value_or(text); }
};

struct Browser : Thing {
  int carried_out = 0;
  void Navigate(const UString& address) {
    if (!NotedInDryRun(Act::Navigate, this, address)) ++carried_out;
  }
  void Do(Act act) {
    if (!NotedInDryRun(act, this)) ++carried_out;
  }
};

TEST(DryRun, OnlyWhileItLivesAreActsNotedInsteadOfCarriedOut) {
  Browser browser;
  Field field;
  browser.Do(Act::Reload);
  EXPECT_EQ(field.Text(), u"typed");
  {
    DryRun run;
    browser.Do(Act::Reload);
    browser.Navigate(field.Text());
    EXPECT_NE(field.Text(), u"typed");
    ASSERT_EQ(run.Noted().size(), 2u);
    EXPECT_EQ(run.Noted()[0].act, Act::Reload);
    EXPECT_EQ(run.Noted()[0].target, &browser);
    EXPECT_EQ(run.Noted()[1].argument, field.Text());
  }
  browser.Do(Act::Stop);
  EXPECT_EQ(browser.carried_out, 2);
  EXPECT_EQ(field.Text(), u"typed");
}

TEST(DryRun, EachFieldHasAMarkerOfItsOwnThatNoTextHas) {
  Field first, second;
  DryRun run;
  EXPECT_EQ(first.Text(), first.Text());
  EXPECT_NE(first.Text(), second.Text());
  EXPECT_NE(first.Text(), u"");
  EXPECT_NE(first.Text(), u"0");
}

TEST(DryRun, AClickHandlerStandsForTheOneCommandItGave) {
  Browser browser;
  Field field;
  struct Case {
    const char* what;
    std::function<void()> handler;
    std::optional<WindowCommand> stands_for;
  };
  const Case cases[] = {
      {"back", [&] { browser.Do(Act::GoBack); }, WindowCommand::Back},
      {"forward", [&] { browser.Do(Act::GoForward); }, WindowCommand::Forward},
      {"reload", [&] { browser.Do(Act::Reload); }, WindowCommand::Reload},
      {"stop", [&] { browser.Do(Act::Stop); }, WindowCommand::Stop},
      {"close", [&] { browser.Do(Act::Close); }, WindowCommand::Exit},
      {"terminate", [&] { browser.Do(Act::Terminate); }, WindowCommand::Exit},
      {"a fixed address", [&] { browser.Navigate(u"http://home.example/"); }, WindowCommand::Home},
      {"the field's text (Go)", [&] { browser.Navigate(field.Text()); }, std::nullopt},
      {"nothing", [] {}, std::nullopt},
      {"two commands",
       [&] {
         browser.Do(Act::Stop);
         browser.Do(Act::Reload);
       },
       std::nullopt},
      {"a message box", [&] { NotedInDryRun(Act::Message, nullptr); }, std::nullopt},
      {"markup", [&] { browser.Do(Act::LoadMarkup); }, std::nullopt},
      {"a script", [&] { browser.Do(Act::RunScript); }, std::nullopt},
      {"the field's text set", [&] { browser.Do(Act::SetText); }, std::nullopt},
  };
  DryRun run;
  for (const Case& c : cases) {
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
  browser.Navigate(u"http://home.example/");
  EXPECT_FALSE(run.EnterNavigatesTo(address));

  run.Clear();
  browser.Navigate(address.Text());
  browser.Do(Act::Reload);
  EXPECT_FALSE(run.EnterNavigatesTo(address));
}

TEST(DryRun, StopNamesTheControlItStops) {
  Browser browser;
  DryRun run;
  browser.Do(Act::Stop);
  EXPECT_EQ(run.StopTarget(), &browser);
  run.Clear();
  browser.Do(Act::Reload);
  EXPECT_EQ(run.StopTarget(), nullptr);
}

}  // namespace
