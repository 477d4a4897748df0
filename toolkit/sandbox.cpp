/*
 * Finds out whether bwrap works by having it run "true" in new namespaces, and keeps the answer.
 * The probe can be started early, so that whoever asks later waits only for what remains of it.
 */
#include "toolkit/sandbox.h"

#include <gio/gio.h>

#include <optional>

#include "toolkit/glib_ptr.h"

namespace tk {
namespace {

struct Answer {
  SandboxCheck check;
  bool available;
};
std::optional<Answer> kept;

// The real check, once started and not yet asked for.
RefPtr<GSubprocess> pending_probe;

bool Installed(const char* program) { return GPtr<char>(g_find_program_in_path(program)) != nullptr; }

}  // namespace

void StartSandboxProbe() {
  if (pending_probe || !Installed("bwrap") || !Installed("xdg-dbus-proxy")) return;
  const char* argv[] = {"bwrap", "--ro-bind", "/", "/", "--unshare-pid", "--unshare-ipc", "--unshare-uts",
                        "--unshare-cgroup-try", "--die-with-parent", "true", nullptr};
  // A failed spawn leaves this null, which ProbeSandbox answers with false.
  pending_probe = RefPtr<GSubprocess>::Adopt(g_subprocess_newv(
      argv, GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE), nullptr));
}

bool ProbeSandbox() {
  StartSandboxProbe();
  if (!pending_probe) return false;
  const RefPtr<GSubprocess> probe = std::move(pending_probe);
  // Blocks until bwrap exits; only exit status 0 gives true.
  return g_subprocess_wait_check(probe.get(), nullptr, nullptr);
}

bool SandboxAvailable() {
  const SandboxCheck check = SandboxCheckSlot().Current();
  // The answer is stored with the check that gave it, so a different check in the slot is asked
  // afresh.
  if (!kept || kept->check != check) kept = Answer{check, check()};
  return kept->available;
}

Overridable<SandboxCheck>& SandboxCheckSlot() {
  static Overridable<SandboxCheck> slot(ProbeSandbox);
  return slot;
}

}  // namespace tk
