#include "toolkit/core/memoryfolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <system_error>

#include "toolkit/core/runtimefolder.h"
#include "toolkit/core/sessionfiles.h"

namespace tk {
namespace {

namespace fs = std::filesystem;

// The program's folders in shared-memory folders, removed when the program ends.
struct SharedMemoryFolders {
  std::map<std::string, std::string> made;  // shared-memory folder -> the program's folder in it
  ~SharedMemoryFolders() {
    std::error_code error;
    for (const auto& [_, folder] : made) fs::remove_all(folder, error);
  }
};
SharedMemoryFolders shared_memory_folders;

std::string ProgramFolderIn(const std::string& shared_memory) {
  auto found = shared_memory_folders.made.find(shared_memory);
  if (found == shared_memory_folders.made.end())
    // Named and cleaned up as the runtime folder is: <program>-<pid>, leftovers of ended runs removed.
    found = shared_memory_folders.made.emplace(shared_memory, CreateRuntimeFolder(shared_memory)).first;
  return found->second;
}

}  // namespace

std::string MakeMemoryFolder(const std::string& session_folder, const std::string& shared_memory,
                             const std::string& name) {
  std::string parent = session_folder;
  if (parent.empty() && !shared_memory.empty() && InMemory(shared_memory)) parent = ProgramFolderIn(shared_memory);
  if (parent.empty()) return "";
  const std::string folder = parent + "/" + name;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  return folder;
}

const std::string& MemoryFolder(const std::string& name) {
  static std::map<std::string, std::string> folders;
  auto found = folders.find(name);
  if (found == folders.end()) found = folders.emplace(name, MakeMemoryFolder(SessionFolder(), "/dev/shm", name)).first;
  return found->second;
}

}  // namespace tk
