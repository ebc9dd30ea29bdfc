// What the POSIX atomic file adds: the mode of a normal new file, and an
// unnamed file that shows nowhere while it is written.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "ftp/atomic_file.h"
#include "tests/support/files.h"

namespace {

TEST(AtomicFilePosix, ModeOfANormalNewFile) {
  std::string dir = MakeTempDir("atomic");
  std::string path = dir + "/f";
  mode_t old = umask(022);
  AtomicFile f;
  ASSERT_TRUE(f.Open(path));
  ASSERT_TRUE(f.Commit(true));
  umask(old);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Where the folder takes an unnamed file, a process killed in the middle of a
// download leaves nothing behind, not even a temporary name.
TEST(AtomicFilePosix, KilledWriterLeavesNothing) {
  std::string dir = MakeTempDir("atomic");
  int probe = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe < 0 || ::access("/proc/self/fd", X_OK) != 0) GTEST_SKIP() << "no unnamed files here";
  ::close(probe);
  std::string path = dir + "/_MARCHE.EXE";
  WriteFile(path, "old");
  pid_t pid = fork();
  if (pid == 0) {
    AtomicFile f;
    bool ok = f.Open(path) && f.Write("partial", 7);
    ::kill(::getpid(), ok ? SIGKILL : SIGTERM);  // no destructor, no clean-up
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer failed before it was killed";
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(FolderEntries(dir), std::set<std::string>{"_MARCHE.EXE"});
}

}  // namespace
