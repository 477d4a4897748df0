// The zoom of the pages a web view shows, as a state machine: the level, stepped through the
// levels of zoomlevels.h by the user's commands and by Ctrl with the wheel, whose fine steps (a
// touchpad, a wheel that does not click) add up to whole ones. It answers with the level to
// show and the notice that names it; the view's adapter (viewzoom.h) shows both.
#pragma once

#include <optional>
#include <variant>

#include "toolkit/core/text.h"
#include "toolkit/core/zoomlevels.h"

namespace tk::zoom {

struct In {};
struct Out {};
struct Reset {};
// Clicks of the wheel: negative away from the user, which zooms in, as GDK counts them.
struct WheelClicks {
  int clicks;
};
// A smooth scroll: its delta, in clicks.
struct WheelDelta {
  double delta;
};
using Event = std::variant<In, Out, Reset, WheelClicks, WheelDelta>;

// What to show: the level (every command shows it, even one that leaves it as it was) and the
// notice naming it.
struct Shown {
  int percent;
  UString notice;
  bool operator==(const Shown&) const = default;
};

class Model {
 public:
  int Percent() const { return percent_; }
  // The level to show after the event; nothing for a smooth scroll that makes no whole step yet.
  std::optional<Shown> Feed(const Event& event);

 private:
  int percent_ = kNormal;
  double wheel_ = 0;  // smooth scrolling not yet a whole step
};

}  // namespace tk::zoom
