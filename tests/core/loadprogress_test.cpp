// The loading indicator told stories as the engine and the layer tell them: each step an event
// and what the indicator shows after it.
#include "toolkit/core/loadprogress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tk::progress;

constexpr Indicator kHidden{};
constexpr Indicator kFirst{true, Model::kFirstFraction};
constexpr Indicator At(double fraction) { return {true, fraction}; }

struct Step {
  Event event;
  Indicator shown;
};

struct Story {
  std::string name;
  std::vector<Step> steps;
};

class LoadProgress : public testing::TestWithParam<Story> {};

TEST_P(LoadProgress, ShowsEachStepOfTheStory) {
  Model model;
  int step = 0;
  for (const Step& s : GetParam().steps) {
    const Indicator shown = model.Feed(s.event);
    EXPECT_EQ(shown.shown, s.shown.shown) << "step " << step;
    EXPECT_DOUBLE_EQ(shown.fraction, s.shown.fraction) << "step " << step;
    ++step;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stories, LoadProgress,
    testing::Values(
        Story{"CommandFromAskToFinish",
              {{Asked{}, kFirst},
               {Started{}, kFirst},
               {Estimated{0.4}, At(0.4)},
               {Estimated{1.0}, At(1.0)},
               {Finished{}, kHidden}}},
        // A link or a script: the engine starts it, nobody asked.
        Story{"LoadThePageStarted", {{Started{}, kFirst}, {Estimated{0.7}, At(0.7)}, {Finished{}, kHidden}}},
        // A server that never answers: shown until Stop, whose cancelled load then ends.
        Story{"StoppedWhileWaitingForTheServer",
              {{Asked{}, kFirst},
               {Started{}, kFirst},
               {Estimated{0.1}, kFirst},
               {Stopped{}, kHidden},
               {Finished{}, kHidden}}},
        // The command given while the page before still loads: that page's end and estimates say
        // nothing of the load asked for, which has not started.
        Story{"TheLoadBeforeEndsAfterTheCommand",
              {{Started{}, kFirst},
               {Estimated{0.8}, At(0.8)},
               {Asked{}, kFirst},
               {Estimated{0.9}, kFirst},
               {Finished{}, kFirst},
               {Started{}, kFirst},
               {Finished{}, kHidden}}},
        Story{"AnEndWhileANewerLoadRunsIsNotTheEnd",
              {{Started{}, kFirst}, {Started{}, kFirst}, {Finished{true}, kFirst}, {Finished{false}, kHidden}}},
        // The engine's estimate starts again for each load and never shows going back.
        Story{"EstimatesOnlyGrowWithinALoad",
              {{Started{}, kFirst},
               {Estimated{0.6}, At(0.6)},
               {Estimated{0.3}, At(0.6)},
               {Started{}, kFirst},
               {Estimated{0.2}, At(0.2)},
               {Estimated{1.5}, At(1.0)}}},
        // A failed load ends, and the layer's page explaining it is asked for and loads.
        Story{"AFailureAndThePageExplainingIt",
              {{Asked{}, kFirst},
               {Started{}, kFirst},
               {Finished{}, kHidden},
               {Asked{}, kFirst},
               {Started{}, kFirst},
               {Finished{}, kHidden}}},
        Story{"NothingShowsWhenIdle", {{Estimated{0.5}, kHidden}, {Finished{}, kHidden}, {Stopped{}, kHidden}}}),
    [](const testing::TestParamInfo<Story>& info) { return info.param.name; });

}  // namespace
