// A folder of the program's own in the user's runtime directory ($XDG_RUNTIME_DIR), for what a
// session must keep as a file for a while and never on disk: the runtime directory is volatile
// (a tmpfs, emptied at logout, on every desktop). The folder is private to the user (0700),
// named after the program and its process, made on first use and removed when the program
// ends; one left behind by a run that crashed is removed on the next first use.
#pragma once

#include <string>

namespace tk {

// The folder, or "" where there is no runtime directory of the user's own to put it in (the
// variable unset, relative, not a folder, or open to other users), or it cannot be made.
const std::string& RuntimeFolder();

// Whether path lies on a file system held in memory (tmpfs, ramfs): what is written there never
// reaches a disk.
bool InMemory(const std::string& path);

// The steps of RuntimeFolder's first use, apart for tests:
// - the user's runtime directory, or "" where there is none usable (see above);
std::string UserRuntimeDirectory();
// - makes the program's folder in runtime_directory, after removing the folders that earlier
//   runs left there (those of processes that no longer run the program); "" where it cannot.
std::string CreateRuntimeFolder(const std::string& runtime_directory);

}  // namespace tk
