#include "support/processes.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace testing_support {
namespace {

// The file's text, or what could be read of it: a process may end while its files under /proc
// are read, and reading then fails (ESRCH). Copying the stream buffer stops there; reading it
// through an iterator would throw out of libstdc++'s file buffer.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

pid_t ParentOf(const std::string& stat) {
  // "pid (comm) state ppid ...": comm may hold spaces and parentheses, so read after the last ')'.
  std::istringstream rest(stat.substr(stat.rfind(')') + 1));
  char state;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

}  // namespace

std::vector<pid_t> DescendantsNamed(const std::string& name) {
  std::map<pid_t, pid_t> parents;
  struct CloseDir {
    void operator()(DIR* dir) const { closedir(dir); }
  };
  std::unique_ptr<DIR, CloseDir> proc(opendir("/proc"));
  while (dirent* entry = readdir(proc.get())) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat.empty()) parents[pid] = ParentOf(stat);
  }
  std::vector<pid_t> found;
  for (const auto& [pid, parent] : parents) {
    bool descends = false;
    for (pid_t p = parent; p > 1 && !descends; p = parents.count(p) ? parents[p] : 0) descends = p == getpid();
    if (!descends) continue;
    std::string command = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    if (command.find(name) != std::string::npos) found.push_back(pid);
  }
  return found;
}

}  // namespace testing_support
