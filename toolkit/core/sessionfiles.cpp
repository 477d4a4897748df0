#include "toolkit/core/sessionfiles.h"

#include <glib.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "toolkit/core/runtimefolder.h"

namespace tk {
namespace {

namespace fs = std::filesystem;

std::string MakeSessionFolder() {
  const std::string& runtime = RuntimeFolder();
  if (runtime.empty() || !InMemory(runtime)) return "";
  const std::string folder = runtime + "/session";
  if (mkdir(folder.c_str(), 0700) != 0) return "";
  return folder;
}

}  // namespace

// Mesa's (every Mesa GL and Vulkan driver: radeonsi, iris, llvmpipe, radv, anv), NVIDIA's, and
// Mesa's older name for its own, which versions before 22 read.
const EnvironmentSetting kShaderCachesOff[3] = {
    {"MESA_SHADER_CACHE_DISABLE", "true"},
    {"MESA_GLSL_CACHE_DISABLE", "true"},
    {"__GL_SHADER_DISK_CACHE", "0"},
};

const std::string& SessionFolder() {
  static const std::string folder = MakeSessionFolder();
  return folder;
}

void KeepSessionFilesOffDisk() {
  // Whatever the user's own settings say: a page's shaders must not reach the disk.
  for (const EnvironmentSetting& setting : kShaderCachesOff) g_setenv(setting.name, setting.value, TRUE);
  if (!SessionFolder().empty()) g_setenv("TMPDIR", SessionFolder().c_str(), TRUE);
}

void RemoveSandboxFolders(const std::string& runtime_directory, pid_t pid) {
  if (runtime_directory.empty()) return;
  const std::string prefix = "webkit-" + std::to_string(pid) + "-";
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(runtime_directory + "/.flatpak", error)) {
    const std::string name = entry.path().filename();
    // The rest of the name is the web process's number: webkit-12-3 is not one of webkit-1's.
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() ||
        name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
      continue;
    if (entry.is_symlink(error) || !entry.is_directory(error)) continue;
    fs::remove_all(entry.path(), error);
  }
}

}  // namespace tk
