/*
 * Makes a Wayland socket named by an absolute path reachable through a symlink below the runtime
 * directory, and points WAYLAND_DISPLAY at that link.
 */
#include "toolkit/core/waylandsocket.h"

#include <glib.h>
#include <unistd.h>

#include "toolkit/core/runtimefolder.h"

namespace tk {
namespace {

constexpr const char* kLinkName = "wayland-socket";

bool LinkSocket() {
  const char* display = g_getenv("WAYLAND_DISPLAY");
  if (!display || !g_path_is_absolute(display)) return true;
  const std::optional<std::string> reachable =
      WaylandDisplayInRuntimeDirectory(display, UserRuntimeDirectory(), RuntimeFolder());
  if (!reachable) return false;
  if (*reachable != display) g_setenv("WAYLAND_DISPLAY", reachable->c_str(), TRUE);
  return true;
}

}  // namespace

bool SandboxReachesWaylandSocket() {
  // The static runs LinkSocket once; later calls repeat its answer, even if the environment has
  // changed since.
  static const bool reachable = LinkSocket();
  return reachable;
}

std::optional<std::string> WaylandDisplayInRuntimeDirectory(const std::string& display,
                                                            const std::string& runtime_directory,
                                                            const std::string& folder) {
  if (!g_path_is_absolute(display.c_str())) return display;
  const std::string prefix = runtime_directory + "/";
  // The slash in the prefix keeps "/run/user/10001" from passing as inside "/run/user/1000".
  if (runtime_directory.empty() || folder.rfind(prefix, 0) != 0) return std::nullopt;
  const std::string link = folder + "/" + kLinkName;
  unlink(link.c_str());  // one left by an earlier call
  if (symlink(display.c_str(), link.c_str()) != 0) return std::nullopt;
  // For "/run/user/1000/app" this returns "app/wayland-socket".
  return link.substr(prefix.size());
}

}  // namespace tk
