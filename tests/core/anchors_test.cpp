/*
 * Checks ApplyAnchors against a table of anchor sets: each moves or stretches one rectangle as its
 * parent grows, and the opposite change must give the start back.
 */
#include "toolkit/core/anchors.h"

#include <gtest/gtest.h>

namespace {

using tk::Anchor;
using tk::ApplyAnchors;
using tk::Bounds;

TEST(Anchors, EdgesKeepTheirDistanceToTheParentEdges) {
  const Bounds start{10, 20, 100, 50};
  const struct {
    tk::Anchors anchors;
    // An axis with neither edge anchored shifts by half the growth: x 10 + 40/2 = 30.
    Bounds grown;  // after the parent grew by 40 x 30
  } cases[] = {
      {{Anchor::Left, Anchor::Top}, {10, 20, 100, 50}},
      {{Anchor::Left, Anchor::Top, Anchor::Right}, {10, 20, 140, 50}},
      {{Anchor::Top, Anchor::Right}, {50, 20, 100, 50}},
      {{Anchor::Left, Anchor::Top, Anchor::Right, Anchor::Bottom}, {10, 20, 140, 80}},
      {{Anchor::Left, Anchor::Bottom}, {10, 50, 100, 50}},
      {{}, {30, 35, 100, 50}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplyAnchors(start, c.anchors, 40, 30), c.grown);
    // Shrinking back undoes it exactly.
    EXPECT_EQ(ApplyAnchors(c.grown, c.anchors, -40, -30), start);
  }
}

}  // namespace
