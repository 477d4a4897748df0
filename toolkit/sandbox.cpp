#include "toolkit/sandbox.h"

#include <gio/gio.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "toolkit/waylandsocket.h"

namespace tk {
namespace {

SandboxCheck current_check = ProbeSandbox;
std::optional<bool> answer;

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
// The real check, once started and not yet asked for.
std::unique_ptr<GSubprocess, Unref> pending_probe;

bool Installed(const char* program) {
  std::unique_ptr<char, decltype(&g_free)> path(g_find_program_in_path(program), g_free);
  return path != nullptr;
}

}  // namespace

void StartSandboxProbe() {
  if (pending_probe || !Installed("bwrap") || !Installed("xdg-dbus-proxy")) return;
  const char* argv[] = {"bwrap", "--ro-bind", "/", "/", "--unshare-pid", "--unshare-ipc", "--unshare-uts",
                        "--unshare-cgroup-try", "--die-with-parent", "true", nullptr};
  pending_probe.reset(g_subprocess_newv(argv, GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                               G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                                        nullptr));
}

bool ProbeSandbox() {
  StartSandboxProbe();
  if (!pending_probe) return false;
  const std::unique_ptr<GSubprocess, Unref> probe = std::move(pending_probe);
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
  if (!answer) answer = current_check();
  return *answer;
}

SandboxCheck ReplaceSandboxCheck(SandboxCheck check) {
  const SandboxCheck previous = current_check;
  current_check = check;
  answer.reset();
  return previous;
}

}  // namespace tk
