// The zoom levels a web view steps through, in percent, as browsers offer them: finer steps
// near 100 %, where most reading happens, coarser ones towards both ends.
#pragma once

#include <array>

namespace tk::zoom {

inline constexpr std::array<int, 14> kLevels = {30, 50, 67, 80, 90, 100, 110, 120, 133, 150, 170, 200, 240, 300};
inline constexpr int kNormal = 100;

// The first level above percent; the largest level where there is none.
int Next(double percent);
// The last level below percent; the smallest level where there is none.
int Previous(double percent);
// The level closest to percent (the smaller of two equally close).
int Nearest(double percent);

}  // namespace tk::zoom
