// The zoom model as tables of steps: each command or turn of the wheel, and the level and
// notice it answers with.
#include "toolkit/core/pagezoom.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace zoom = tk::zoom;

struct Step {
  const char* what;
  zoom::Event event;
  std::optional<int> shown;  // the level shown after it; nothing when nothing is
};

void Feed(const std::vector<Step>& steps) {
  zoom::Model model;
  for (const Step& step : steps) {
    const std::optional<zoom::Shown> shown = model.Feed(step.event);
    ASSERT_EQ(shown.has_value(), step.shown.has_value()) << step.what;
    if (shown) {
      EXPECT_EQ(shown->percent, *step.shown) << step.what;
      EXPECT_EQ(model.Percent(), *step.shown) << step.what;
      EXPECT_EQ(shown->notice, u"Zoom " + tk::FromUtf8(std::to_string(*step.shown)) + u" %") << step.what;
    }
  }
}

TEST(PageZoom, CommandsStepThroughTheLevelsAndEachShowsTheLevel) {
  EXPECT_EQ(zoom::Model().Percent(), 100);
  Feed({
      {"in", zoom::In{}, 110},
      {"in", zoom::In{}, 120},
      {"out", zoom::Out{}, 110},
      {"reset", zoom::Reset{}, 100},
      {"reset at 100 %", zoom::Reset{}, 100},  // shown again, though nothing changed
      {"out", zoom::Out{}, 90},
  });
}

TEST(PageZoom, TheEndsOfTheTableHold) {
  std::vector<Step> up, down;
  for (int i = 0; i < 20; ++i) up.push_back({"in", zoom::In{}, std::nullopt});
  for (std::size_t i = 0; i < 8; ++i) up[i].shown = zoom::kLevels[6 + i];  // 110 ... 300
  for (std::size_t i = 8; i < up.size(); ++i) up[i].shown = 300;
  Feed(up);
  for (int i = 0; i < 20; ++i) down.push_back({"out", zoom::Out{}, i < 5 ? zoom::kLevels[4 - i] : 30});
  Feed(down);
}

TEST(PageZoom, TheWheelAwayFromTheUserZoomsInAndItsFineStepsAddUpToWholeOnes) {
  Feed({
      {"a click away", zoom::WheelClicks{-1}, 110},
      {"a click towards", zoom::WheelClicks{1}, 100},
      {"two clicks towards", zoom::WheelClicks{2}, 80},
      {"half a step away", zoom::WheelDelta{-0.5}, std::nullopt},
      {"another half", zoom::WheelDelta{-0.5}, 90},
      {"a step and a half away", zoom::WheelDelta{-1.5}, 100},
      {"the half left over, and another", zoom::WheelDelta{-0.5}, 110},
      {"a quarter towards", zoom::WheelDelta{0.25}, std::nullopt},
      // What was left over counts against a turn the other way.
      {"three quarters away", zoom::WheelDelta{-0.75}, std::nullopt},
      {"two and a half towards: two whole steps", zoom::WheelDelta{2.5}, 90},
      {"a click between fine steps", zoom::WheelClicks{-1}, 100},
  });
}

}  // namespace
