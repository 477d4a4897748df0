/*
 * Checks how the folder a running program keeps for itself is made, which leftovers are cleared on
 * the way, and which runtime directory is accepted for it. The fixture gives each test an empty
 * directory under /tmp; folders named after the program and a pid are planted there, and what
 * survives tk::CreateRuntimeFolder is compared. Some of this rests on real processes, so one test
 * forks a child and keeps it running during the call.
 */
#include "toolkit/core/runtimefolder.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace fs = std::filesystem;

namespace {

class RuntimeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_set_prgname("tkprogram");
    char pattern[] = "/tmp/runtime-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtime_ = pattern;
  }
  void TearDown() override {
    fs::remove_all(runtime_);
    // The environment outlives the fixture, so a value left here would reach later tests.
    g_unsetenv("XDG_RUNTIME_DIR");
  }

  // symlink_status looks at the link itself, so a dangling link still counts as present.
  bool Has(const std::string& name) const { return fs::exists(fs::symlink_status(runtime_ / name)); }

  fs::path runtime_;
};

TEST_F(RuntimeFolderTest, IsMadePrivateAndLeftoversOfEndedRunsGoWithNothingElse) {
  const std::string own = "tkprogram-" + std::to_string(getpid());
  // A process that runs another program under a pid an earlier run may have had.
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    execlp("sleep", "sleep", "30", nullptr);
    _exit(1);
  }
  // This pid is alive, but its executable is sleep and not the test's, so its folder must count as
  // a leftover.
  const std::string taken_over = "tkprogram-" + std::to_string(other);
  // A pid above any the kernel hands out, and the test's own pid (a process of that id that
  // ended long ago).
  for (const std::string& name : std::initializer_list<std::string>{"tkprogram-4000000000", taken_over, own,
                                                                    "tkprogram-12x", "other-4000000000", "tkprogram-"})
    fs::create_directory(runtime_ / name);
  // The link is named like a leftover but leads to a folder that must stay.
  fs::create_directory_symlink(runtime_ / "other-4000000000", runtime_ / "tkprogram-4000000001");

  // Once the other process runs its program: before, it runs this one.
  for (int i = 0; i < 500 && fs::read_symlink("/proc/" + std::to_string(other) + "/exe").filename() != "sleep"; ++i)
    usleep(10'000);
  const std::string folder = tk::CreateRuntimeFolder(runtime_);
  // Killed only after the call, which has to see the pid running; waitpid then reaps it.
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);

  EXPECT_EQ(folder, (runtime_ / own).string());
  EXPECT_TRUE(fs::is_empty(folder));
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(Has("tkprogram-4000000000"));
  EXPECT_FALSE(Has(taken_over));
  for (const char* kept : {"tkprogram-12x", "other-4000000000", "tkprogram-", "tkprogram-4000000001"})
    EXPECT_TRUE(Has(kept)) << kept;
  EXPECT_TRUE(fs::is_symlink(runtime_ / "tkprogram-4000000001"));  // not followed
}

// A value is used only if it is an absolute path to an existing directory closed to others:
// "shared" has mode 0750 and is refused for its group bits. Refused values and an unset variable
// alike give an empty string.
TEST_F(RuntimeFolderTest, OnlyARuntimeDirectoryOfTheUsersOwnIsUsed) {
  fs::create_directory(runtime_ / "private");
  fs::permissions(runtime_ / "private", fs::perms::owner_all);
  fs::create_directory(runtime_ / "shared");
  fs::permissions(runtime_ / "shared", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  std::fclose(std::fopen((runtime_ / "file").c_str(), "w"));
  const struct {
    std::string value;
    bool usable;
  } cases[] = {{(runtime_ / "private").string(), true},
               {(runtime_ / "shared").string(), false},
               {(runtime_ / "file").string(), false},
               {(runtime_ / "missing").string(), false},
               {"relative/path", false}};
  for (const auto& c : cases) {
    g_setenv("XDG_RUNTIME_DIR", c.value.c_str(), TRUE);
    EXPECT_EQ(tk::UserRuntimeDirectory(), c.usable ? c.value : "") << c.value;
  }
  g_unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(tk::UserRuntimeDirectory(), "");
}

TEST(RuntimeFolder, MemoryFileSystemsAreTold) {
  EXPECT_TRUE(tk::InMemory("/dev/shm"));
  // proc has no disk behind it, yet does not count as memory; a path that does not exist gives
  // false too.
  EXPECT_FALSE(tk::InMemory("/proc/self"));
  EXPECT_FALSE(tk::InMemory("/nonexistent"));
}

}  // namespace
