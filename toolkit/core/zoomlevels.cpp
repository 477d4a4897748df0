#include "toolkit/core/zoomlevels.h"

#include <algorithm>
#include <cmath>

namespace tk::zoom {
namespace {

// Levels a hair apart from a value count as that value: a zoom read back from the engine as a
// double may be 1.1000000000000001.
constexpr double kSame = 0.01;

}  // namespace

int Next(double percent) {
  const auto above = std::find_if(kLevels.begin(), kLevels.end(), [&](int level) { return level > percent + kSame; });
  return above != kLevels.end() ? *above : kLevels.back();
}

int Previous(double percent) {
  const auto below = std::find_if(kLevels.rbegin(), kLevels.rend(), [&](int level) { return level < percent - kSame; });
  return below != kLevels.rend() ? *below : kLevels.front();
}

int Nearest(double percent) {
  int best = kLevels.front();
  for (int level : kLevels)
    if (std::abs(level - percent) < std::abs(best - percent)) best = level;
  return best;
}

}  // namespace tk::zoom
