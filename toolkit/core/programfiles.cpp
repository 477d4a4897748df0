/*
 * Searches for the extension folder once, on first use, and keeps the result in a slot that later
 * calls read, so a folder created afterwards is not noticed.
 */
#include "toolkit/core/programfiles.h"

#include <filesystem>
#include <system_error>

namespace tk {
namespace {

namespace fs = std::filesystem;

#ifndef TK_WEB_EXTENSIONS_FROM_BINARY
#define TK_WEB_EXTENSIONS_FROM_BINARY "../lib/web-extensions"
#endif

std::string BinaryFolder() {
  std::error_code error;
  // Gives the binary's real place, whatever the working directory; a failed read becomes "", which
  // ends the search.
  const fs::path binary = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : binary.parent_path().string();
}

}  // namespace

std::string FoundWebExtensionsFolder(const std::string& binary_folder) {
  if (binary_folder.empty()) return "";
  std::error_code error;
  for (const char* relative : {"web-extensions", TK_WEB_EXTENSIONS_FROM_BINARY}) {
    // Resolves the ".." too: from /opt/x/bin the default gives /opt/x/lib/web-extensions.
    const fs::path folder = fs::weakly_canonical(fs::path(binary_folder) / relative, error);
    if (!error && fs::is_directory(folder, error)) return folder.string();
  }
  return "";
}

Overridable<std::string>& WebExtensionsFolderSlot() {
  static Overridable<std::string> slot(FoundWebExtensionsFolder(BinaryFolder()));
  return slot;
}

const std::string& WebExtensionsFolder() { return WebExtensionsFolderSlot().Current(); }

}  // namespace tk
