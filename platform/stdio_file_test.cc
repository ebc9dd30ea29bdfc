#include "platform/stdio_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

constexpr UINT kLogFlags = CStdioFile::modeWrite | CStdioFile::modeCreate |
                           CStdioFile::modeNoTruncate | CStdioFile::shareExclusive |
                           CStdioFile::typeBinary | CStdioFile::modeAppend;

class StdioFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/stdio_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const char* name) const { return (fs::path(dir_) / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string dir_;
};

// Runs `body` in a child process; the child's exit code is body's result.
pid_t Fork(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

int ExitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(StdioFileTest, WritesAfterTheExistingBytes) {
  const struct {
    std::optional<std::string> before;  // no file yet when empty
    UINT flags;
    std::string written;
    std::string after;
  } cases[] = {
      {std::nullopt, kLogFlags, "one\r\n", "one\r\n"},
      {"", kLogFlags, "one\r\n", "one\r\n"},
      {"old\r\n", kLogFlags, "new\r\n", "old\r\nnew\r\n"},
      {"no line break", kLogFlags, "new\r\n", "no line breaknew\r\n"},
      {"\xE0\0\xFF"s, kLogFlags, "gi\xE0\r\n", "\xE0\0\xFFgi\xE0\r\n"s},
      // Text mode writes each line feed as CR LF.
      {"old\r\n", kLogFlags & ~CStdioFile::typeBinary, "a\nb\n", "old\r\na\r\nb\r\n"},
      // Positioned writes without modeAppend, after SeekToEnd.
      {"old", kLogFlags & ~CStdioFile::modeAppend, "new", "oldnew"},
      // Without modeNoTruncate an existing file starts afresh.
      {"old\r\n", CStdioFile::modeWrite | CStdioFile::modeCreate | CStdioFile::typeBinary, "new",
       "new"},
  };
  for (const auto& c : cases) {
    const std::string path = Path("log.txt");
    fs::remove(path);
    if (c.before) Write(path, *c.before);
    CStdioFile file;
    CFileException error;
    ASSERT_TRUE(file.Open(path.c_str(), c.flags, &error)) << error.what();
    file.SeekToEnd();
    file.WriteString(c.written);
    file.Close();
    EXPECT_EQ(Read(path), c.after) << c.written;
  }
}

TEST_F(StdioFileTest, LongLinesAreWrittenWhole) {
  const std::string path = Path("log.txt");
  const std::string line = std::string(1 << 20, 'x') + "\r\n";
  CStdioFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kLogFlags));
  file.WriteString(line);
  file.Close();
  EXPECT_EQ(Read(path), line);
}

TEST_F(StdioFileTest, OpenFailuresFillTheErrorRecord) {
  fs::create_directory(Path("folder"));
  const struct {
    std::string path;
    UINT flags;
    int cause;
  } cases[] = {
      {Path("missing/log.txt"), kLogFlags, CFileException::fileNotFound},
      {Path("log.txt"), CStdioFile::modeWrite, CFileException::fileNotFound},  // no modeCreate
      {Path("folder"), kLogFlags, CFileException::accessDenied},
      {Path("folder/x/../log.txt"), kLogFlags, CFileException::fileNotFound},
      {Path("log.txt"), CStdioFile::modeRead, CFileException::genericException},
  };
  for (const auto& c : cases) {
    CStdioFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error)) << c.path;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(error.m_cause, c.cause) << c.path;
    EXPECT_EQ(error.m_strFileName, c.path.c_str());
    EXPECT_NE(error.m_lOsError, 0);
  }
  EXPECT_FALSE(fs::exists(Path("log.txt")));
  CStdioFile file;
  EXPECT_FALSE(file.Open(Path("missing/log.txt").c_str(), kLogFlags, nullptr));  // no record asked for
}

TEST_F(StdioFileTest, FolderWithoutWriteAccessIsAccessDenied) {
  const std::string folder = Path("locked");
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                              fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const std::string path = folder + "/log.txt";
  // Root writes anywhere: try as an ordinary user then.
  pid_t child = Fork([&] {
    if (geteuid() == 0 && setuid(65534) != 0) return 10;
    CStdioFile file;
    CFileException error;
    if (file.Open(path.c_str(), kLogFlags, &error)) return 11;
    return error.m_cause == CFileException::accessDenied ? 0 : 12;
  });
  EXPECT_EQ(ExitCode(child), 0);
  EXPECT_FALSE(fs::exists(path));
}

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
  file.Close();
}

TEST_F(StdioFileTest, UseAfterCloseThrowsAndCloseTwiceIsHarmless) {
  CStdioFile file;
  ASSERT_TRUE(file.Open(Path("log.txt").c_str(), kLogFlags));
  file.Close();
  file.Close();
  EXPECT_THROW(file.WriteString("x"), CFileException);
  EXPECT_THROW(file.SeekToEnd(), CFileException);
  // Open again on the same object works once it is closed, not before.
  ASSERT_TRUE(file.Open(Path("log.txt").c_str(), kLogFlags));
  CFileException error;
  EXPECT_FALSE(file.Open(Path("log.txt").c_str(), kLogFlags, &error));
  EXPECT_TRUE(file.IsOpen());
}

TEST_F(StdioFileTest, SecondHolderWaitsUntilTheFirstCloses) {
  const std::string path = Path("log.txt");
  int ready[2];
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
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);

  CStdioFile file;
  CFileException error;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(file.Open(path.c_str(), kLogFlags, &error)) << error.what();
  const auto waited = std::chrono::steady_clock::now() - start;
  file.WriteString("second\r\n");
  file.Close();
  EXPECT_EQ(ExitCode(child), 0);
  // Our line follows both of the holder's: we had the file only after it let go.
  EXPECT_EQ(Read(path), "first\r\nfirst again\r\nsecond\r\n");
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
  EXPECT_FALSE(file.IsOpen());
  ASSERT_EQ(write(done[1], "x", 1), 1);
  close(done[1]);
  close(ready[0]);
  EXPECT_EQ(ExitCode(child), 0);
  EXPECT_EQ(Read(path), "holder\r\n");
}

TEST_F(StdioFileTest, TwoOpensInOneProcessExcludeEachOther) {
  const std::string path = Path("log.txt");
  CStdioFile first;
  ASSERT_TRUE(first.Open(path.c_str(), kLogFlags));
  CStdioFile second;
  second.SetLockWait(std::chrono::milliseconds(50));
  EXPECT_FALSE(second.Open(path.c_str(), kLogFlags));
  first.Close();
  EXPECT_TRUE(second.Open(path.c_str(), kLogFlags));
}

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
  for (const auto& c : cases)
    EXPECT_EQ(CFileException::OsErrorToCause(c.os_error), c.cause) << c.os_error;
}

}  // namespace
