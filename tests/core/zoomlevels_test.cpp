#include "toolkit/core/zoomlevels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
  double from;
  int next, previous, nearest;
};

TEST(ZoomLevels, StepsFromAnyValueToTheNeighbouringLevels) {
  const Step steps[] = {
      {100, 110, 90, 100},     {30, 50, 30, 30},                     // the smallest level stays the smallest going down
      {300, 300, 240, 300},                                          // the largest stays the largest going up
      {10, 30, 30, 30},                                              // below the table
      {1000, 300, 300, 300},                                         // above it
      {105, 110, 100, 100},                                          // between two levels: a tie goes to the smaller
      {128, 133, 120, 133},    {110.00000000000001, 120, 100, 110},  // as the engine gives 1.1 back
      {66.999999, 80, 50, 67},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(tk::zoom::Next(s.from), s.next) << s.from;
    EXPECT_EQ(tk::zoom::Previous(s.from), s.previous) << s.from;
    EXPECT_EQ(tk::zoom::Nearest(s.from), s.nearest) << s.from;
  }
}

TEST(ZoomLevels, GoingUpAndDownVisitsEveryLevelInOrder) {
  std::vector<int> up{tk::zoom::kLevels.front()}, down{tk::zoom::kLevels.back()};
  while (up.back() != tk::zoom::kLevels.back()) up.push_back(tk::zoom::Next(up.back()));
  while (down.back() != tk::zoom::kLevels.front()) down.push_back(tk::zoom::Previous(down.back()));
  EXPECT_EQ(up, std::vector<int>(tk::zoom::kLevels.begin(), tk::zoom::kLevels.end()));
  EXPECT_EQ(down, std::vector<int>(tk::zoom::kLevels.rbegin(), tk::zoom::kLevels.rend()));
}

}  // namespace
