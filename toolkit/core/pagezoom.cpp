#include "toolkit/core/pagezoom.h"

#include <string>

namespace tk::zoom {
namespace {

// The commands step as one click of the wheel does: in is away from the user.
constexpr int kIn = -1, kOut = 1;

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace

int Model::Steps(const Event& event) {
  return std::visit(Overloaded{[](In) { return kIn; }, [](Out) { return kOut; }, [](Reset) { return 0; },
                               [](WheelClicks wheel) { return wheel.clicks; },
                               [this](WheelDelta wheel) {
                                 wheel_ += wheel.delta;
                                 const int whole = static_cast<int>(wheel_);  // towards zero
                                 wheel_ -= whole;
                                 return whole;
                               }},
                    event);
}

std::optional<Shown> Model::Feed(const Event& event) {
  const int steps = Steps(event);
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
