// Start-up steps: work that modules want done while the application starts, so that the first
// window appears sooner (a web engine that starts its helper processes early, say). A module
// registers its steps when it is linked in; the application runs them without knowing whose
// they are.
#pragma once

namespace tk {

enum class StartupPhase {
  BeforeDisplay,  // before the display is opened: work that runs alongside GTK's start
  DisplayOpen,    // once the display is open, before any form is created
};

using StartupStep = void (*)();

// Adds step to those run in phase, after the ones already there. Returns true, so that a
// module can register from the initialiser of a namespace-scope constant.
bool AddStartupStep(StartupPhase phase, StartupStep step);

// Runs the steps of phase in the order they were added.
void RunStartupSteps(StartupPhase phase);

}  // namespace tk
