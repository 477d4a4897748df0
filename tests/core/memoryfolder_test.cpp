/*
 * Checks where tk::MakeMemoryFolder puts a named folder: inside the session folder it is given,
 * else in a folder per process under shared memory, else nowhere. Each test gets a fresh scratch
 * directory and sets the program name, which the shared memory path begins with. The shared memory
 * case runs in a forked child, because the removal it checks happens at exit.
 */
#include "toolkit/core/memoryfolder.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "toolkit/core/runtimefolder.h"

namespace fs = std::filesystem;

namespace {

class MemoryFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_set_prgname("tkprogram");
    char pattern[] = "/tmp/memoryfolder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
  }
  void TearDown() override { fs::remove_all(scratch_); }

  // The mask keeps setuid, setgid and sticky too, so a match with 0700 rules those out; a failed
  // stat gives 0, which cannot match.
  static unsigned Mode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }

  fs::path scratch_;
};

TEST_F(MemoryFolderTest, IsInTheSessionsFolderWhereThereIsOne) {
  const std::string folder = tk::MakeMemoryFolder(scratch_, "/dev/shm", "filters");
  EXPECT_EQ(folder, (scratch_ / "filters").string());
  EXPECT_EQ(Mode(folder), 0700u);
  // Asked again, the same folder.
  EXPECT_EQ(tk::MakeMemoryFolder(scratch_, "/dev/shm", "filters"), folder);
}

TEST_F(MemoryFolderTest, IsNowhereWithoutASessionFolderOrSharedMemoryHeldInMemory) {
  EXPECT_EQ(tk::MakeMemoryFolder("", scratch_, "filters"), "");  // on a disk
  EXPECT_EQ(tk::MakeMemoryFolder("", "", "filters"), "");
  // A refusal must leave nothing behind either.
  EXPECT_TRUE(fs::is_empty(scratch_));
}

// In shared memory, a private folder of the program's, gone when the program ends.
TEST_F(MemoryFolderTest, InSharedMemoryIsPrivateAndGoesAtExit) {
  if (!tk::InMemory("/dev/shm")) GTEST_SKIP() << "/dev/shm is not held in memory here";
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    const std::string folder = tk::MakeMemoryFolder("", "/dev/shm", "filters");
    const bool made = folder == "/dev/shm/tkprogram-" + std::to_string(getpid()) + "/filters" &&
                      Mode(folder) == 0700u && Mode(fs::path(folder).parent_path()) == 0700u;
    // "made " is five characters long, which is what substr(5) cuts off in the parent.
    const std::string answer = (made ? "made " : "wrong ") + folder;
    if (write(pipe_ends[1], answer.data(), answer.size()) < 0) _exit(2);
    exit(0);  // as the program ends: the folder goes
  }
  // With the parent's own write end closed, a child that dies without writing makes read return 0
  // and the test fail, rather than wait forever.
  close(pipe_ends[1]);
  char answer[512] = {};
  ASSERT_GT(read(pipe_ends[0], answer, sizeof answer - 1), 0);
  close(pipe_ends[0]);
  int status = 0;
  // Once the child is reaped its exit handlers have run, so the folder can be looked for.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string said = answer;
  ASSERT_TRUE(said.starts_with("made ")) << said;
  EXPECT_FALSE(fs::exists(fs::path(said.substr(5)).parent_path())) << said;
}

}  // namespace
