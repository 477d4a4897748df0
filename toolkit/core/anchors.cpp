/*
 * Works out a resized rectangle, handling each axis independently by the same rule.
 */
#include "toolkit/core/anchors.h"

namespace tk {

Bounds ApplyAnchors(Bounds bounds, Anchors anchors, double dw, double dh) {
  // With x 10, width 20 and growth 40: both edges give width 60, right alone x 50, neither x 30,
  // left alone no change.
  auto apply = [](double& position, double& size, bool near, bool far, double growth) {
    if (near && far) {
      size += growth;
    } else if (far) {
      position += growth;
    } else if (!near) {
      position += growth / 2;
    }
  };
  apply(bounds.x, bounds.width, anchors.Contains(Anchor::Left), anchors.Contains(Anchor::Right), dw);
  apply(bounds.y, bounds.height, anchors.Contains(Anchor::Top), anchors.Contains(Anchor::Bottom), dh);
  return bounds;
}

}  // namespace tk
