#include "toolkit/core/startup.h"

#include <utility>
#include <vector>

namespace tk {
namespace {

// Made on first use: modules register from their static initialisers, in no set order.
std::vector<std::pair<StartupPhase, StartupStep>>& Steps() {
  static std::vector<std::pair<StartupPhase, StartupStep>> steps;
  return steps;
}

}  // namespace

bool AddStartupStep(StartupPhase phase, StartupStep step) {
  Steps().emplace_back(phase, step);
  return true;
}

void RunStartupSteps(StartupPhase phase) {
  for (const auto& [step_phase, step] : Steps())
    if (step_phase == phase) step();
}

}  // namespace tk
