/*
 * Checks how a program clears up its own session files: which sandbox folders in a runtime
 * directory are removed for a given process number, and which environment settings keep shader
 * caches and temporary files off the disk. The first test works on a throwaway tree under /tmp.
 * The second changes the environment of the whole test process and unsets those variables at its
 * end.
 */
#include "toolkit/core/sessionfiles.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(SandboxFolders, OnlyThoseOfTheProcessGoAndLinksAreNotFollowed) {
  // mkdtemp writes the new name over the X's, so this must be a writable array, and the path is
  // built only after the call.
  char pattern[] = "/tmp/runtime-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path runtime = pattern, sandbox = runtime / ".flatpak";
  fs::create_directories(sandbox);
  // A name goes only if it is "webkit-", the whole process number, a hyphen and then nothing but
  // digits: 1234 and 12 share digits with 123, yet their folders stay.
  const struct {
    const char* name;
    bool removed;
  } cases[] = {
      {"webkit-123-1", true}, {"webkit-123-10", true},  {"webkit-1234-1", false}, {"webkit-12-3", false},
      {"webkit-123-", false}, {"webkit-123-1x", false}, {"webkit-123", false},    {"other-123-1", false},
  };
  for (const auto& entry : cases) fs::create_directories(sandbox / entry.name / "inner");
  // A link of the process's own name to a folder elsewhere: the folder stays whole.
  fs::create_directory(runtime / "elsewhere");
  fs::create_directory_symlink(runtime / "elsewhere", sandbox / "webkit-123-7");

  tk::RemoveSandboxFolders(runtime, 123);

  for (const auto& entry : cases) EXPECT_EQ(!fs::exists(sandbox / entry.name), entry.removed) << entry.name;
  EXPECT_TRUE(fs::is_symlink(sandbox / "webkit-123-7"));
  EXPECT_TRUE(fs::exists(runtime / "elsewhere"));
  tk::RemoveSandboxFolders("", 123);  // no runtime directory: nothing to do
  tk::RemoveSandboxFolders(runtime / "missing", 123);
  fs::remove_all(runtime);
}

TEST(SessionEnvironment, TheDriversShaderCachesAreOffWhateverTheUserSetAndTemporaryFilesGoToTheSession) {
  // Both variables start with the opposite values, so the test proves that they are overwritten
  // and not merely filled in when absent.
  g_setenv("MESA_SHADER_CACHE_DISABLE", "false", TRUE);
  g_setenv("TMPDIR", "/var/tmp", TRUE);
  tk::KeepSessionFilesOffDisk();
  for (const tk::EnvironmentSetting& setting : tk::kShaderCachesOff)
    EXPECT_STREQ(g_getenv(setting.name), setting.value) << setting.name;
  // Where the program has no folder in memory, temporary files stay where the user has them.
  const char* temporary = g_getenv("TMPDIR");
  EXPECT_EQ(temporary ? temporary : "", tk::SessionFolder().empty() ? "/var/tmp" : tk::SessionFolder());
  for (const tk::EnvironmentSetting& setting : tk::kShaderCachesOff) g_unsetenv(setting.name);
  g_unsetenv("TMPDIR");
}

}  // namespace
