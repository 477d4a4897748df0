// The web engine as the process's web views share it: one WebKit context for one browsing
// session that keeps nothing on disk (its data in the engine's memory, or in the session's
// folder in memory where there is one: sessionfiles.h), sandboxed where the system can run the
// sandbox, with a memory limit for each page's web process. Third parties get no state of their
// own across sites (WebKit's tracking prevention), requests go without tracking parameters and
// with Global Privacy Control (webprocessextension.h, privacysignals.h), and known trackers are
// blocked (trackerfilter.h). The module registers start-up steps so that what the first page
// needs starts with the program.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>

namespace tk {

// The shared context, made on first use, with its downloads put to the user (downloads.h).
WebKitWebContext* SharedWebContext();

// What every view of the shared context runs and filters (the Global Privacy Control property,
// the tracker filter), made on first use.
WebKitUserContentManager* SharedContentManager();

// Turns off in the settings what would reach hosts a page only names in a hint, before or
// without loading anything from them: <link rel=preconnect>, dns-prefetch and prefetch, and the
// preconnects a server's early hints ask for. A name looked up or a connection opened tells the
// network of a site the user never visited.
void NoSpeculativeConnections(WebKitSettings* settings);

// The most memory a page's web process may use, in MiB: a page that passes it has its process
// ended by the engine (the view says so). By default a quarter of the machine's memory, at
// least 1 GiB and at most 4 GiB. Takes effect for the context made after the call: set it
// before the application starts (a test lowers it so that it stays small).
void SetPageMemoryLimit(unsigned mebibytes);
unsigned PageMemoryLimit();

// The memory that this program's web processes hold of their own (anonymous memory: what
// pages allocated), in bytes, from the system's process table.
std::uint64_t WebProcessesOwnMemory();

}  // namespace tk
