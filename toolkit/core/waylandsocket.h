// The Wayland compositor's socket as WebKit's sandbox can pass it on. The sandbox gives a
// page's process only $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY, so a socket named by an absolute path
// (as nested compositors and remote sessions name it) cannot be reached from inside, and WebKit
// then aborts the whole program. Such a socket gets a link in the program's runtime folder
// (runtimefolder.h), and WAYLAND_DISPLAY is changed to name the link relative to the runtime
// directory, before the display is opened. Where there is no runtime folder, pages must run
// outside the sandbox.
#pragma once

#include <optional>
#include <string>

namespace tk {

// Whether a sandboxed page's process can reach the compositor WAYLAND_DISPLAY names (true
// where none is named: X11). The first call makes the link; call it before the display opens.
bool SandboxReachesWaylandSocket();

// The step apart, for tests: the WAYLAND_DISPLAY to use in place of display, linking it from
// folder (inside runtime_directory) where it is absolute; nothing where it cannot be linked.
std::optional<std::string> WaylandDisplayInRuntimeDirectory(const std::string& display,
                                                            const std::string& runtime_directory,
                                                            const std::string& folder);

}  // namespace tk
