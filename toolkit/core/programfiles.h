// Where the program's own files lie that are not inside its binary: the folder of the web
// process extension, a module that WebKit loads from a folder into its web processes. It is found
// from the binary's own place, so that any install prefix works and a build tree runs as it is.
#pragma once

#include <string>

#include "toolkit/core/override.h"

namespace tk {

// The folder of web process extensions: web-extensions/ beside the binary (a build tree), else
// the one the install put at its place relative to the binary (TK_WEB_EXTENSIONS_FROM_BINARY,
// from the build: <libdir>/<program>/web-extensions); "" where neither exists.
const std::string& WebExtensionsFolder();

// The folder in use; a test program names its build's.
Overridable<std::string>& WebExtensionsFolderSlot();

// The candidates WebExtensionsFolder looks at, given the folder that holds the binary.
std::string FoundWebExtensionsFolder(const std::string& binary_folder);

}  // namespace tk
