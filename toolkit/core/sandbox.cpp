#include "toolkit/core/sandbox.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "toolkit/core/glib_ptr.h"
#include "toolkit/core/runtimefolder.h"
#include "toolkit/core/sessionfiles.h"
#include "toolkit/core/waylandsocket.h"

namespace tk {
namespace {

struct Answer {
  SandboxCheck check;
  bool available;
};
std::optional<Answer> kept;

// The real check, once started and not yet asked for.
RefPtr<GSubprocess> pending_probe;

// The sandbox leaves a folder in the runtime directory for each web process it starts; those of
// this process go when it ends, however main returns.
struct SandboxFoldersRemovedAtExit {
  ~SandboxFoldersRemovedAtExit() { RemoveSandboxFolders(UserRuntimeDirectory(), getpid()); }
};

bool Installed(const char* program) { return GPtr<char>(g_find_program_in_path(program)) != nullptr; }

}  // namespace

void StartSandboxProbe() {
  if (pending_probe || !Installed("bwrap") || !Installed("xdg-dbus-proxy")) return;
  const char* argv[] = {"bwrap",
                        "--ro-bind",
                        "/",
                        "/",
                        "--unshare-pid",
                        "--unshare-ipc",
                        "--unshare-uts",
                        "--unshare-cgroup-try",
                        "--die-with-parent",
                        "true",
                        nullptr};
  pending_probe = RefPtr<GSubprocess>::Adopt(g_subprocess_newv(
      argv, GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE), nullptr));
}

bool ProbeSandbox() {
  StartSandboxProbe();
  if (!pending_probe) return false;
  const RefPtr<GSubprocess> probe = std::move(pending_probe);
  if (!g_subprocess_wait_check(probe.get(), nullptr, nullptr)) return false;
  if (!SandboxReachesWaylandSocket()) {
    // A weaker shield than the user may expect: say so, and why.
    std::fprintf(stderr,
                 "Pages run outside the sandbox: it cannot be given the Wayland socket %s without a private "
                 "runtime directory (XDG_RUNTIME_DIR, the user's own, closed to others).\n",
                 g_getenv("WAYLAND_DISPLAY"));
    return false;
  }
  return true;
}

bool SandboxAvailable() {
  const SandboxCheck check = SandboxCheckSlot().Current();
  if (!kept || kept->check != check) kept = Answer{check, check()};
  if (kept->available) static const SandboxFoldersRemovedAtExit cleanup;
  return kept->available;
}

Overridable<SandboxCheck>& SandboxCheckSlot() {
  static Overridable<SandboxCheck> slot(ProbeSandbox);
  return slot;
}

}  // namespace tk
