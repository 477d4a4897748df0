// Who gets the keys once a page the user asked for shows.
#include "toolkit/core/pagefocus.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

constexpr tk::PageFocus::Owner kField = 1, kGoButton = 2, kPage = 3, kFindBar = 4;

struct Asked {
  tk::PageFocus::Owner from;
};
struct Moved {
  tk::PageFocus::Owner to;
};
struct Shown {
  bool focus_page;
};
struct Forgotten {};
struct Typed {};  // or clicked, outside the page
using Step = std::variant<Asked, Moved, Shown, Forgotten, Typed>;

struct Story {
  std::string name;
  std::vector<Step> steps;
};

class PageFocusStories : public testing::TestWithParam<Story> {};

TEST_P(PageFocusStories, GivesThePageTheFocusOnlyWhereTheUserLeftItAlone) {
  tk::PageFocus focus;
  int step = 0;
  for (const Step& s : GetParam().steps) {
    if (const auto* asked = std::get_if<Asked>(&s)) focus.LoadAsked(asked->from);
    if (const auto* moved = std::get_if<Moved>(&s)) focus.FocusMoved(moved->to);
    if (const auto* shown = std::get_if<Shown>(&s)) {
      EXPECT_EQ(focus.PageShown(), shown->focus_page) << "step " << step;
    }
    if (std::holds_alternative<Forgotten>(s)) focus.Forget();
    if (std::holds_alternative<Typed>(s)) focus.UserActed();
    ++step;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stories, PageFocusStories,
    testing::Values(Story{"EnterInTheField", {Asked{kField}, Shown{true}}},
                    Story{"TheGoButton", {Moved{kGoButton}, Asked{kGoButton}, Shown{true}}},
                    // GTK tells again of the focus it already has (the window activated, say): no move.
                    Story{"TheSameFocusToldAgain", {Asked{kField}, Moved{kField}, Shown{true}}},
                    Story{"TheUserMovedTheFocusMeanwhile", {Asked{kField}, Moved{kFindBar}, Shown{false}}},
                    Story{"TheUserClickedThePageMeanwhile", {Asked{kField}, Moved{kPage}, Shown{false}}},
                    // Typing the next address while the last one loads, the focus never leaving the field.
                    Story{"TheUserTypedOnMeanwhile", {Asked{kField}, Typed{}, Shown{false}}},
                    Story{"TypedBeforeAsking", {Typed{}, Asked{kField}, Shown{true}}},
                    Story{"MovedAwayAndBack", {Asked{kField}, Moved{kFindBar}, Moved{kField}, Shown{false}}},
                    // Only the first page after the request: a link followed later keeps the focus where it is.
                    Story{"OnlyOnce", {Asked{kField}, Shown{true}, Moved{kField}, Shown{false}}},
                    Story{"APageNobodyAskedFor", {Shown{false}}},
                    Story{"ForgottenWhenTheRequestIsOver", {Asked{kField}, Forgotten{}, Shown{false}}},
                    Story{"TheLastRequestCounts", {Asked{kField}, Moved{kGoButton}, Asked{kGoButton}, Shown{true}}}),
    [](const testing::TestParamInfo<Story>& info) { return info.param.name; });

}  // namespace
