// CStdioFile on POSIX systems: permissions, /dev/full, locks held by other
// processes and the causes of errno values.
#include "platform/stdio_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/stdio_file_test.h"

namespace fs = std::filesystem;

namespace {

// Runs `body` in a child process; the child's exit code is body's result.
pid_t Fork(const std::function<int()>& body) {
  // The child gets a copy of the parent's memory, so `body` can use the test's locals captured by
  // reference.
  pid_t pid = fork();
  // _exit ends the child without running atexit handlers or flushing stdio buffers copied from the
  // parent, so the child neither runs the test framework's exit work nor writes the parent's
  // pending output a second time.
  if (pid == 0) _exit(body());
  return pid;
}

// -1 when waitpid fails or the child did not exit normally (for example, killed by a signal), so
// any test expecting 0 fails then too.
int ExitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}


// The system resolves ".." after the folder before it, which must exist.
TEST_F(StdioFileTest, DotDotAfterAMissingFolderIsFileNotFound) {
  // Only "folder" exists: "folder/x/../log.txt" would reduce to "folder/log.txt" as text, but the
  // open reaches the missing "x" first and fails with ENOENT.
  fs::create_directory(Path("folder"));
  const std::string path = Path("folder/x/../log.txt");
  CStdioFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(path.c_str(), kLogFlags, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(error.m_strFileName, path.c_str());
  EXPECT_NE(error.m_lOsError, 0);
  // The failed open left nothing behind at the place the path reduces to.
  EXPECT_FALSE(fs::exists(Path("folder/log.txt")));
}

TEST_F(StdioFileTest, FolderWithoutWriteAccessIsAccessDenied) {
  const std::string folder = Path("locked");
  fs::create_directory(folder);
  // Read and search access for everyone but write access for no one, so no file can be created
  // inside.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                              fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const std::string path = folder + "/log.txt";
  // Root writes anywhere: try as an ordinary user then.
  pid_t child = Fork([&] {
    // Exit codes 10 to 12 tell the parent which step failed; root is dropped to uid 65534 first
    // because permission bits do not stop it.
    if (geteuid() == 0 && setuid(65534) != 0) return 10;
    CStdioFile file;
    CFileException error;
    if (file.Open(path.c_str(), kLogFlags, &error)) return 11;
    return error.m_cause == CFileException::accessDenied ? 0 : 12;
  });
  EXPECT_EQ(ExitCode(child), 0);
  // TearDown gives the owner full access to the scratch folder again before removing it.
  EXPECT_FALSE(fs::exists(path));
}


// Writes to /dev/full fail with ENOSPC, which SystemErrorCause maps to diskFull.
TEST_F(StdioFileTest, FullDiskThrowsOnWrite) {
  CStdioFile file;
  CFileException error;
  ASSERT_TRUE(file.Open("/dev/full", kLogFlags, &error)) << error.what();
  try {
    file.WriteString("line\r\n");
    ADD_FAILURE() << "no exception";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
    EXPECT_EQ(e.m_strFileName, "/dev/full");
  }
  // After the failed write the file is still open and has to be closed.
  file.Close();
}


TEST_F(StdioFileTest, SecondHolderWaitsUntilTheFirstCloses) {
  const std::string path = Path("log.txt");
  int ready[2];
  // The pipe signals that the child holds the lock and has written its first line, so the parent's
  // Open starts only while the lock is taken.
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = Fork([&] {
    close(ready[0]);
    CStdioFile file;
    if (!file.Open(path.c_str(), kLogFlags)) return 1;
    file.WriteString("first\r\n");
    if (write(ready[1], "x", 1) != 1) return 2;
    usleep(500 * 1000);
    file.WriteString("first again\r\n");
    file.Close();
    return 0;
  });
  // With the write end closed in the parent, read returns 0 rather than hanging if the child exits
  // before signalling, and the ASSERT fails.
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);

  CStdioFile file;
  CFileException error;
  const auto start = std::chrono::steady_clock::now();
  // Open polls every 10 ms for up to 30 s by default, so it waits out the child's 500 ms hold.
  ASSERT_TRUE(file.Open(path.c_str(), kLogFlags, &error)) << error.what();
  const auto waited = std::chrono::steady_clock::now() - start;
  file.WriteString("second\r\n");
  file.Close();
  EXPECT_EQ(ExitCode(child), 0);
  // Our line follows both of the holder's: we had the file only after it let go.
  EXPECT_EQ(Read(path), "first\r\nfirst again\r\nsecond\r\n");
  // The child slept 500 ms after signalling, but the clock starts only once read returned; 300 ms
  // leaves room for that delay.
  EXPECT_GE(waited, std::chrono::milliseconds(300));
}


TEST_F(StdioFileTest, GivesUpWhenTheHolderKeepsTheFileTooLong) {
  const std::string path = Path("log.txt");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = Fork([&] {
    close(ready[0]);
    close(done[1]);
    CStdioFile file;
    if (!file.Open(path.c_str(), kLogFlags)) return 1;
    if (write(ready[1], "x", 1) != 1) return 2;
    char c;
    // The parent writes to `done` only after its Open has given up, so the lock is never free
    // during the 200 ms wait.
    if (read(done[0], &c, 1) != 1) return 3;  // holds the lock until the parent has given up
    file.WriteString("holder\r\n");
    file.Close();
    return 0;
  });
  close(ready[1]);
  close(done[0]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);

  CStdioFile file;
  file.SetLockWait(std::chrono::milliseconds(200));
  CFileException error;
  EXPECT_FALSE(file.Open(path.c_str(), kLogFlags, &error));
  EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
  // Open closes the file it opened once the lock was refused.
  EXPECT_FALSE(file.IsOpen());
  ASSERT_EQ(write(done[1], "x", 1), 1);
  close(done[1]);
  close(ready[0]);
  EXPECT_EQ(ExitCode(child), 0);
  // The parent wrote nothing, and modeNoTruncate kept its failed open from emptying the file the
  // child had created.
  EXPECT_EQ(Read(path), "holder\r\n");
}


// Zero maps to none, EXDEV falls to the default genericException, and EROFS and EISDIR share
// accessDenied with EACCES.
TEST(FileExceptionCause, MapsSystemErrors) {
  const struct {
    int os_error;
    int cause;
  } cases[] = {
      {0, CFileException::none},
      {ENOENT, CFileException::fileNotFound},
      {ENOTDIR, CFileException::badPath},
      {EACCES, CFileException::accessDenied},
      {EROFS, CFileException::accessDenied},
      {EISDIR, CFileException::accessDenied},
      {EMFILE, CFileException::tooManyOpenFiles},
      {ENOSPC, CFileException::diskFull},
      {EDQUOT, CFileException::diskFull},
      {EWOULDBLOCK, CFileException::sharingViolation},
      {EIO, CFileException::hardIO},
      {EXDEV, CFileException::genericException},
  };
  // The error number is printed with a failing case so it can be found in the table.
  for (const auto& c : cases)
    EXPECT_EQ(CFileException::OsErrorToCause(c.os_error), c.cause) << c.os_error;
}


}  // namespace
