#include "toolkit/sandbox.h"

#include <glib.h>

#include <memory>
#include <optional>

namespace tk {
namespace {

SandboxCheck current_check = ProbeSandbox;
std::optional<bool> answer;

bool Installed(const char* program) {
  std::unique_ptr<char, decltype(&g_free)> path(g_find_program_in_path(program), g_free);
  return path != nullptr;
}

}  // namespace

bool ProbeSandbox() {
  if (!Installed("bwrap") || !Installed("xdg-dbus-proxy")) return false;
  const char* argv[] = {"bwrap", "--ro-bind", "/", "/", "--unshare-pid", "--unshare-ipc", "--unshare-uts",
                        "--unshare-cgroup-try", "--die-with-parent", "true", nullptr};
  int status = -1;
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                    nullptr, nullptr, nullptr, &status, nullptr))
    return false;
  return g_spawn_check_wait_status(status, nullptr);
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
