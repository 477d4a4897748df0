#include "toolkit/core/runtimefolder.h"

#include <glib.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace tk {
namespace {

namespace fs = std::filesystem;

constexpr long kTmpfsMagic = 0x01021994, kRamfsMagic = 0x858458f6;

std::string Prefix() {
  const char* program = g_get_prgname();
  return std::string(program ? program : "program") + "-";
}

// Whether process pid runs this program: a folder of a pid taken over by another program is
// a leftover too. Where the answer cannot be read, the folder is kept.
bool RunsThisProgram(const std::string& pid) {
  std::error_code error;
  const fs::path theirs = fs::read_symlink("/proc/" + pid + "/exe", error);
  if (error) return fs::exists("/proc/" + pid, error);
  return theirs == fs::read_symlink("/proc/self/exe", error);
}

void RemoveLeftovers(const std::string& runtime_directory) {
  const std::string prefix = Prefix(), own = std::to_string(getpid());
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(runtime_directory, error)) {
    const std::string name = entry.path().filename();
    if (name.rfind(prefix, 0) != 0 || entry.is_symlink(error) || !entry.is_directory(error)) continue;
    const std::string pid = name.substr(prefix.size());
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // The folder of this process's own id can only be left by an earlier process of that id.
    if (pid == own || !RunsThisProgram(pid)) fs::remove_all(entry.path(), error);
  }
}

// Removes the folder when the program ends, however main returns.
struct Folder {
  std::string path = CreateRuntimeFolder(UserRuntimeDirectory());
  ~Folder() {
    std::error_code error;
    if (!path.empty()) fs::remove_all(path, error);
  }
};

}  // namespace

const std::string& RuntimeFolder() {
  static const Folder folder;
  return folder.path;
}

bool InMemory(const std::string& path) {
  struct statfs info {};
  if (statfs(path.c_str(), &info) != 0) return false;
  return info.f_type == kTmpfsMagic || info.f_type == kRamfsMagic;
}

// What the desktop's standard promises of the runtime directory: absolute, a folder, the user's
// own and closed to others. GLib's fallback where it is unset (the cache folder, on disk) is not one.
std::string UserRuntimeDirectory() {
  const char* directory = g_getenv("XDG_RUNTIME_DIR");
  if (!directory || !g_path_is_absolute(directory)) return "";
  struct stat info {};
  if (stat(directory, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    return "";
  return directory;
}

std::string CreateRuntimeFolder(const std::string& runtime_directory) {
  if (runtime_directory.empty()) return "";
  RemoveLeftovers(runtime_directory);
  const std::string folder = runtime_directory + "/" + Prefix() + std::to_string(getpid());
  if (mkdir(folder.c_str(), 0700) != 0) return "";
  return folder;
}

}  // namespace tk
