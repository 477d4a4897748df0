// Whether WebKit's bubblewrap sandbox can run on this system. WebKit aborts the whole program
// when it cannot launch a sandboxed web process, so the web view asks first and runs pages
// unsandboxed where the sandbox cannot work. The check can be replaced (tests do).
#pragma once

namespace tk {

using SandboxCheck = bool (*)();

// The answer of the check in use, asked once and then kept.
bool SandboxAvailable();

// Puts check in place of the current one and forgets the kept answer; returns the previous.
SandboxCheck ReplaceSandboxCheck(SandboxCheck check);

// The real check: bwrap and xdg-dbus-proxy are installed, bwrap can make the namespaces that
// WebKit's sandbox uses, and a page inside can reach the display (see waylandsocket.h).
bool ProbeSandbox();

// Starts the real check in the background, so that its answer is ready when first asked for.
void StartSandboxProbe();

}  // namespace tk
