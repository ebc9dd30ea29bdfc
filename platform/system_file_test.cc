/*
 * Tests SystemFile on paths from the StdioFileTest fixture. Two handles on one file contend for
 * one lock, which Unlock or Close gives back. Every call on a file never opened reports
 * invalidFile. Appending writes from two handles keep the order they were made in. An empty
 * optional means success, so ASSERT_FALSE and EXPECT_FALSE check that a call worked.
 */
#include "platform/system_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/stdio_file_test.h"

namespace {

using SystemFileTest = StdioFileTest;

// Creates the file when it is missing and appends, so each test needs no file made beforehand.
constexpr SystemFile::OpenMode kAppend{.create = true, .append = true};

// The lock is taken and given back apart from opening, so that a writer can
// hold it only around one write.
TEST_F(SystemFileTest, LockIsGivenBackWithoutClosing) {
  const std::string path = Path("log.txt");
  SystemFile first, second;
  ASSERT_FALSE(first.Open(path.c_str(), kAppend));
  ASSERT_FALSE(second.Open(path.c_str(), kAppend));
  EXPECT_FALSE(first.TryLock());
  std::optional<FileError> refused = second.TryLock();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->cause, FileCause::sharingViolation);
  EXPECT_NE(refused->os_error, 0);
  first.Unlock();
  // Once first has unlocked, second can take the lock.
  EXPECT_FALSE(second.TryLock());
  // Now second holds it, so first is refused in turn.
  EXPECT_TRUE(first.TryLock());
  // Closing second without calling Unlock is what frees the lock for the next line.
  EXPECT_FALSE(second.Close());
  EXPECT_FALSE(first.TryLock()) << "closing gives the lock back";
}

TEST_F(SystemFileTest, CallsOnAClosedFileAreInvalidFile) {
  SystemFile file;
  for (std::optional<FileError> e : {file.SeekToEnd(), file.Write("x"), file.TryLock()}) {
    ASSERT_TRUE(e);
    EXPECT_EQ(e->cause, FileCause::invalidFile);
  }
  EXPECT_FALSE(file.Close());
  file.Unlock();  // nothing to give back
}

TEST_F(SystemFileTest, AppendWritesLandAtTheEndWhateverTheOtherWriterDid) {
  const std::string path = Path("log.txt");
  SystemFile a, b;
  ASSERT_FALSE(a.Open(path.c_str(), kAppend));
  ASSERT_FALSE(b.Open(path.c_str(), kAppend));
  EXPECT_FALSE(a.Write("one\r\n"));
  EXPECT_FALSE(b.Write("two\r\n"));
  // This write goes after b's line, although a's handle wrote nothing in between.
  EXPECT_FALSE(a.Write("three\r\n"));
  EXPECT_FALSE(a.Close());
  EXPECT_FALSE(b.Close());
  EXPECT_EQ(Read(path), "one\r\ntwo\r\nthree\r\n");
}

}  // namespace
