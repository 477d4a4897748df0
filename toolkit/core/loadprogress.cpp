#include "toolkit/core/loadprogress.h"

#include <algorithm>

namespace tk::progress {

Indicator Model::Feed(const Event& event) {
  std::visit([this](const auto& e) { On(e); }, event);
  return Shown();
}

Indicator Model::Shown() const {
  if (std::holds_alternative<Idle>(stage_)) return {};
  if (const auto* loading = std::get_if<Loading>(&stage_)) return {true, loading->fraction};
  return {true, kFirstFraction};
}

void Model::On(const Asked&) { stage_ = Waiting{}; }

void Model::On(const Started&) { stage_ = Loading{kFirstFraction}; }

void Model::On(const Estimated& event) {
  // An estimate while waiting is the load before the one asked for; the estimate only grows
  // within a load (the engine's can step back as subresources join).
  if (auto* loading = std::get_if<Loading>(&stage_))
    loading->fraction = std::clamp(std::max(loading->fraction, event.fraction), 0.0, 1.0);
}

void Model::On(const Finished& event) {
  // The end of the load before the one asked for, or of one a newer one replaced, says nothing
  // of the load still to come.
  if (event.still_loading || std::holds_alternative<Waiting>(stage_)) return;
  stage_ = Idle{};
}

void Model::On(const Stopped&) { stage_ = Idle{}; }

}  // namespace tk::progress
