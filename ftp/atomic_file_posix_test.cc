// What the POSIX atomic file adds: the mode of a normal new file or of the
// file it replaces, an unnamed file that shows nowhere while it is written,
// and the clearing away of what killed writers left.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "ftp/atomic_file.h"
#include "tests/support/files.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Writes `bytes` as the new file at `path` and commits it over what is there.
bool Download(const std::string& path, const std::string& bytes) {
  AtomicFile f;
  return f.Open(path) && f.Write(bytes.data(), bytes.size()) && f.Commit(true);
}

// A first download has the mode of any new file: 0666 less the umask.
TEST(AtomicFilePosix, ModeOfANormalNewFile) {
  for (mode_t mask : {022, 077, 002}) {
    std::string path = MakeTempDir("atomic") + "/f";
    mode_t old = umask(mask);
    AtomicFile f;
    bool committed = f.Open(path) && f.Commit(true);
    umask(old);
    ASSERT_TRUE(committed);
    EXPECT_EQ(ModeOf(path), 0666u & ~mask) << std::oct << mask;
  }
}

// The new file takes the permission bits of the file it replaces, whatever
// the umask: an executable stays executable, a private file private. The
// set-id bits do not pass to bytes from the network.
TEST(AtomicFilePosix, ReplacementKeepsThePermissionBits) {
  const struct {
    mode_t old_mode, new_mode;
  } cases[] = {{0755, 0755}, {0700, 0700}, {0600, 0600}, {0640, 0640}, {0777, 0777}, {04755, 0755}, {02750, 0750}};
  mode_t old_mask = umask(022);
  for (const auto& c : cases) {
    std::string path = MakeTempDir("atomic") + "/_MARCHE.EXE";
    WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), c.old_mode), 0);
    EXPECT_TRUE(Download(path, "new"));
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(ModeOf(path), c.new_mode) << std::oct << c.old_mode;
  }
  umask(old_mask);
}

// Owner and group pass on where the process may give them; where it may not,
// the download still succeeds, as the writer's file.
TEST(AtomicFilePosix, ReplacementKeepsOwnerAndGroupWhereItMay) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  std::string path = MakeTempDir("atomic") + "/_MARCHE.EXE";
  WriteFile(path, "old");
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  ASSERT_TRUE(Download(path, "new"));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);

  // As user 65534 in a folder open to it, over root's file: not allowed to
  // give the file to root, it keeps its own owner and the old mode.
  char dir[] = "/tmp/atomic-owner-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  ASSERT_EQ(chmod(dir, 0777), 0);
  const std::string rooted = std::string(dir) + "/_MARCHE.EXE";
  WriteFile(rooted, "old");
  ASSERT_EQ(chmod(rooted.c_str(), 0754), 0);
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    _exit(Download(rooted, "new") ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(stat(rooted.c_str(), &st), 0);
  EXPECT_EQ(ReadFile(rooted), "new");
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0754u);
  std::filesystem::remove_all(dir);
}

// Open clears away the new files of earlier writers of the same path that
// nobody holds any more, and nothing else: not one a live writer holds, not
// a name that only looks like one, not a link, a folder or a FIFO.
TEST(AtomicFilePosix, OpenRemovesOnlyUnheldLeftoversOfThePath) {
  std::string dir = MakeTempDir("atomic");
  std::string path = dir + "/_MARCHE.EXE";
  WriteFile(path, "old");
  const std::set<std::string> gone = {"_MARCHE.EXE.part-123-0-456", "_MARCHE.EXE.part-1-22-333333"};
  for (const std::string& name : gone) WriteFile(dir + "/" + name, "killed writer's bytes");
  const std::string held = "_MARCHE.EXE.part-124-1-457";
  WriteFile(dir + "/" + held, "live writer's bytes");
  // flock belongs to the open file: this descriptor holds it as another
  // process's writer would.
  int holder = open((dir + "/" + held).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  std::set<std::string> stay = {"_MARCHE.EXE", held};
  for (const char* look_alike :
       {"_MARCHE.EXE.part-1-2", "_MARCHE.EXE.part-1-2-3x", "_MARCHE.EXE.part-a-2-3", "_MARCHE.EXE.part--2-3",
        "_MARCHE.EXE.part-1-2-3-4", "_MARCHE.EXE.part-1-2-3.bak", "X_MARCHE.EXE.part-1-2-3",
        "_marche.exe.part-1-2-3", "_MARCHE.EXE.partial-1-2-3", "_MARCHE.EXE.part", "savegame.dat.part-1-2-3",
        "log.txt.part-1-2-3"}) {
    WriteFile(dir + "/" + look_alike, "someone else's");
    stay.insert(look_alike);
  }
  std::string elsewhere = MakeTempDir("atomic") + "/target";
  WriteFile(elsewhere, "a link's target");
  ASSERT_EQ(symlink(elsewhere.c_str(), (dir + "/_MARCHE.EXE.part-9-9-9").c_str()), 0);
  ASSERT_EQ(mkdir((dir + "/_MARCHE.EXE.part-8-8-8").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((dir + "/_MARCHE.EXE.part-7-7-7").c_str(), 0600), 0);
  stay.insert({"_MARCHE.EXE.part-9-9-9", "_MARCHE.EXE.part-8-8-8", "_MARCHE.EXE.part-7-7-7"});

  AtomicFile f;
  ASSERT_TRUE(f.Open(path));
  EXPECT_EQ(FolderEntries(dir), stay);
  EXPECT_EQ(ReadFile(dir + "/" + held), "live writer's bytes");
  EXPECT_EQ(ReadFile(elsewhere), "a link's target");
  close(holder);
}

// Runs `body` in a child whose mount namespace hides /proc, so that no
// unnamed file can be linked and the new file is a named one from the start,
// as on file systems without O_TMPFILE. The child's exit code is body's
// result; 125 when the namespace could not be made.
pid_t ForkWithoutProc(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("none", "/proc", "tmpfs", 0, "size=4k") != 0)
    _exit(125);
  _exit(body());
}

// A writer whose new file has a name from the start: while it lives, its file
// stays whoever else opens the path; killed, its file is a leftover that the
// next Open removes.
TEST(AtomicFilePosix, AKilledWritersNamedFileGoesWithTheNextOpen) {
  std::string dir = MakeTempDir("atomic");
  std::string path = dir + "/_MARCHE.EXE";
  WriteFile(path, "old");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t writer = ForkWithoutProc([&] {
    close(ready[0]);
    AtomicFile f;
    if (!f.Open(path) || !f.Write("partial", 7)) return 1;
    if (write(ready[1], "x", 1) != 1) return 2;
    pause();  // until killed: no destructor, no clean-up
    return 3;
  });
  close(ready[1]);
  char c;
  const bool started = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  if (!started) {
    int status = 0;
    waitpid(writer, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 125) GTEST_SKIP() << "cannot hide /proc here: needs root";
    FAIL() << "the writer failed: " << status;
  }
  const std::set<std::string> entries = FolderEntries(dir);
  ASSERT_EQ(entries.size(), 2u) << "a named new file beside the old one";

  AtomicFile other;
  ASSERT_TRUE(other.Open(path));
  EXPECT_EQ(FolderEntries(dir), entries) << "a live writer's file stays";
  other.Discard();

  kill(writer, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_EQ(FolderEntries(dir), entries) << "killed, it leaves its file behind";
  EXPECT_TRUE(Download(path, "new"));
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(FolderEntries(dir), std::set<std::string>{"_MARCHE.EXE"});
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
