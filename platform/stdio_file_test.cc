/*
 * Tests CrStdioFile on any system: writing after the bytes a file already holds, long writes, the
 * error record of a failed open, use after Close, and the exclusion of two objects in one process.
 * Each case opens, seeks to the end, writes, closes and then reads the file back.
 */
#include "platform/stdio_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/stdio_file_test.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Each case gives the file's bytes before, the open flags and the text written; the text-mode
// case, for example, turns "a\nb\n" into "a\r\nb\r\n" after "old\r\n".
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
  // The file is removed at the start of each case, so a case with no `before` really starts
  // without a file and relies on modeCreate.
  for (const auto& c : cases) {
    const std::string path = Path("log.txt");
    fs::remove(path);
    // The "s" suffix on the byte cases keeps their embedded NUL, which a plain char literal would
    // cut off.
    if (c.before) Write(path, *c.before);
    CStdioFile file;
    CFileException error;
    ASSERT_TRUE(file.Open(path.c_str(), c.flags, &error)) << error.what();
    // Without modeAppend this seek alone places the write after "old"; in the truncating case the
    // file is already empty.
    file.SeekToEnd();
    file.WriteString(c.written);
    file.Close();
    EXPECT_EQ(Read(path), c.after) << c.written;
  }
}


TEST_F(StdioFileTest, LongLinesAreWrittenWhole) {
  const std::string path = Path("log.txt");
  // 1 << 20 is 1048576 bytes of 'x', plus CR LF, 1048578 bytes in all; Write keeps calling the
  // system while it takes less than the rest.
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
      {Path("log.txt"), CStdioFile::modeRead, CFileException::genericException},
  };
  // Missing folder and no modeCreate give ENOENT, a folder gives EISDIR; modeRead is refused
  // before the system is asked, as genericException with EINVAL, so each case has a nonzero
  // m_lOsError.
  for (const auto& c : cases) {
    CStdioFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error)) << c.path;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(error.m_cause, c.cause) << c.path;
    EXPECT_EQ(error.m_strFileName, c.path.c_str());
    EXPECT_NE(error.m_lOsError, 0);
  }
  // None of the failed opens created the file.
  EXPECT_FALSE(fs::exists(Path("log.txt")));
  CStdioFile file;
  // With no error record, Open only returns FALSE.
  EXPECT_FALSE(file.Open(Path("missing/log.txt").c_str(), kLogFlags, nullptr));  // no record asked for
}


TEST_F(StdioFileTest, UseAfterCloseThrowsAndCloseTwiceIsHarmless) {
  CStdioFile file;
  ASSERT_TRUE(file.Open(Path("log.txt").c_str(), kLogFlags));
  // A second Close on a closed file does nothing and throws nothing.
  file.Close();
  file.Close();
  // On a closed file the system layer reports invalidFile, which these calls throw as
  // CFileException.
  EXPECT_THROW(file.WriteString("x"), CFileException);
  EXPECT_THROW(file.SeekToEnd(), CFileException);
  // Open again on the same object works once it is closed, not before.
  ASSERT_TRUE(file.Open(Path("log.txt").c_str(), kLogFlags));
  CFileException error;
  // Open on an object already open fails with genericException and leaves the open file as it is.
  EXPECT_FALSE(file.Open(Path("log.txt").c_str(), kLogFlags, &error));
  EXPECT_TRUE(file.IsOpen());
}


// flock locks belong to the open file, so the second object is refused even though both are in one
// process.
TEST_F(StdioFileTest, TwoOpensInOneProcessExcludeEachOther) {
  const std::string path = Path("log.txt");
  CStdioFile first;
  ASSERT_TRUE(first.Open(path.c_str(), kLogFlags));
  CStdioFile second;
  second.SetLockWait(std::chrono::milliseconds(50));
  EXPECT_FALSE(second.Open(path.c_str(), kLogFlags));
  first.Close();
  // Close released the lock, so the same object now opens without waiting.
  EXPECT_TRUE(second.Open(path.c_str(), kLogFlags));
}


}  // namespace
