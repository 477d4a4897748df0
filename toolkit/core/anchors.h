// A control's rectangle and the edges of its parent it keeps its distance to (its anchors): the
// geometry of a form's layout, in logical units, with no toolkit behind it.
#pragma once

#include "toolkit/core/set.h"

namespace tk {

enum class Anchor { Left, Top, Right, Bottom };
using Anchors = Set<Anchor>;

struct Bounds {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Bounds&) const = default;
};

// The largest logical coordinate or length handed to GTK: far beyond any screen, and small
// enough that adding offsets to it cannot overflow GTK's ints.
inline constexpr int kLargestPixels = 1 << 24;

// Moves and stretches bounds for a parent that grew by (dw, dh) (negative: shrank). An axis
// anchored on both sides stretches, one anchored on the far side only moves, and one anchored
// on neither keeps its centre at the same proportion (half the growth).
Bounds ApplyAnchors(Bounds bounds, Anchors anchors, double dw, double dh);

}  // namespace tk
