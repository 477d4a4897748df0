#include "toolkit/core/programfiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A binary's folder in a build tree (the module beside it) and in an install (bin/, with the
// module under lib/), and one with neither.
TEST(WebExtensionsFolder, IsFoundBesideTheBinaryOrWhereTheInstallPutsIt) {
  char pattern[] = "/tmp/programfiles-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  const fs::path build = root / "build", installed = root / "prefix" / "bin", bare = root / "bare";
  const fs::path installed_folder = fs::weakly_canonical(installed / TK_WEB_EXTENSIONS_FROM_BINARY);
  for (const fs::path& folder : {build / "web-extensions", installed, installed_folder, bare})
    fs::create_directories(folder);

  EXPECT_EQ(tk::FoundWebExtensionsFolder(build), (build / "web-extensions").string());
  EXPECT_EQ(tk::FoundWebExtensionsFolder(installed), installed_folder.string());
  EXPECT_TRUE(installed_folder.string().starts_with((root / "prefix").string())) << installed_folder;
  EXPECT_EQ(tk::FoundWebExtensionsFolder(bare), "");
  EXPECT_EQ(tk::FoundWebExtensionsFolder(""), "");
  fs::remove_all(root);
}

}  // namespace
