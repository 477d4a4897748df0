#include "toolkit/core/pagezoom.h"

#include <string>

namespace tk::zoom {
namespace {

// The whole steps an event makes, out positive: the commands step as one click of the wheel
// does, in as a click away from the user. A smooth scroll adds to wheel, what is left over of
// earlier ones, and leaves there what makes no whole step.
struct StepsOf {
  double& wheel;
  int operator()(In) const { return -1; }
  int operator()(Out) const { return 1; }
  int operator()(Reset) const { return 0; }
  int operator()(WheelClicks turn) const { return turn.clicks; }
  int operator()(WheelDelta turn) const {
    wheel += turn.delta;
    const int whole = static_cast<int>(wheel);  // towards zero
    wheel -= whole;
    return whole;
  }
};

}  // namespace

std::optional<Shown> Model::Feed(const Event& event) {
  const int steps = std::visit(StepsOf{wheel_}, event);
  if (std::holds_alternative<Reset>(event)) {
    percent_ = kNormal;
  } else if (steps == 0) {
    return std::nullopt;
  }
  for (int step = steps; step < 0; ++step) percent_ = Next(percent_);
  for (int step = steps; step > 0; --step) percent_ = Previous(percent_);
  return Shown{percent_, u"Zoom " + FromUtf8(std::to_string(percent_)) + u" %"};
}

}  // namespace tk::zoom
