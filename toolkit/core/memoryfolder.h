// A folder in memory for what the session must hand the web engine as a file of the program's own
// (the tracker filter, which WebKit loads only from a folder): in the session's folder where
// there is one (sessionfiles.h), else in a private folder of the program's in /dev/shm where that
// is held in memory (removed at exit, or on the next start after a crash, as the runtime folder
// is). Where there is neither, there is no such folder, and nothing goes to a file.
#pragma once

#include <string>

namespace tk {

// The folder name in memory, made (0700) on first use; "" where there is none.
const std::string& MemoryFolder(const std::string& name);

// Where MemoryFolder makes name, given the session's folder ("" for none) and a shared-memory
// folder such as /dev/shm: "" where neither may hold it. The shared-memory folder's own folder
// for this process goes at exit.
std::string MakeMemoryFolder(const std::string& session_folder, const std::string& shared_memory,
                             const std::string& name);

}  // namespace tk
