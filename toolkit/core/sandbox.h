// Whether WebKit's bubblewrap sandbox can run on this system. WebKit aborts the whole program
// when it cannot launch a sandboxed web process, so the web view asks first and runs pages
// unsandboxed where the sandbox cannot work. The check can be replaced (override.h; tests do).
#pragma once

#include "toolkit/core/override.h"

namespace tk {

using SandboxCheck = bool (*)();

// The answer of the check in use, asked once and then kept for as long as that check is in use.
bool SandboxAvailable();

Overridable<SandboxCheck>& SandboxCheckSlot();

// The real check: bwrap and xdg-dbus-proxy are installed, bwrap can make the namespaces that
// WebKit's sandbox uses, and a page inside can reach the display (see waylandsocket.h).
bool ProbeSandbox();

// Starts the real check in the background, so that its answer is ready when first asked for.
void StartSandboxProbe();

}  // namespace tk
