// What the process tree writes for a session of its own accord, kept off the disk. The web
// engine insists on files for some of a session's data (IndexedDB's Blobs, service workers'
// scripts, temporary files), and GL drivers keep the shaders they compile in a cache on disk,
// a page's own (WebGL) among them. Where the program's runtime folder lies in memory, the
// session gets a folder there for such files, removed with the runtime folder at exit (or on
// the next start, after a crash); the drivers' shader caches are turned off for every process.
#pragma once

#include <sys/types.h>

#include <string>

namespace tk {

// The session's folder inside RuntimeFolder(), made on first use; "" where the runtime folder
// is missing or not held in memory (a disk must not receive what would go there).
const std::string& SessionFolder();

// Sets the environment that the process and every process it starts from then on inherit
// (WebKit's, through the sandbox too): the GL drivers' shader caches off, and TMPDIR naming the
// session folder where there is one. Call before any thread runs and before any GL starts.
void KeepSessionFilesOffDisk();

// The variables KeepSessionFilesOffDisk sets for the drivers' caches, as name and value.
struct EnvironmentSetting {
  const char* name;
  const char* value;
};
extern const EnvironmentSetting kShaderCachesOff[3];

// Removes what WebKit's sandbox keeps for each web process of process pid in the runtime
// directory (.flatpak/webkit-<pid>-<n>/, for the desktop portal) and leaves those of other
// processes alone.
void RemoveSandboxFolders(const std::string& runtime_directory, pid_t pid);

}  // namespace tk
