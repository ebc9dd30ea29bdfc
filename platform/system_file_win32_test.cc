// The system's file calls on Windows: names in the ANSI code page, other
// programs' sharing, the system's error numbers.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/system_file.h"
#include "tests/support/code_page_folder.h"
#include "tests/support/files.h"

namespace {

constexpr SystemFile::OpenMode kAppend{.create = true, .append = true};

// "log.txt" in a working folder named "Città".
TEST(SystemFileWin32, NamesAreReadInTheAnsiCodePage) {
  std::string why;
  const std::optional<CodePageFolder> folder = MakeCodePageFolder("system_file", &why);
  if (!folder) GTEST_SKIP() << why;
  const std::string name = folder->ansi + "\\log.txt";
  SystemFile file;
  ASSERT_FALSE(file.Open(name.c_str(), kAppend));
  EXPECT_FALSE(file.TryLock());
  EXPECT_FALSE(file.Write("gi\xE0\r\n"));
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(ReadFileAt(folder->wide / L"log.txt"), "gi\xE0\r\n");
}

// A program that holds the file without sharing it keeps us out: a sharing
// violation, as the lock of another run is.
TEST(SystemFileWin32, AFileHeldWithoutSharingIsASharingViolation) {
  const std::string name = MakeTempDir("system_file") + "\\log.txt";
  HANDLE holder = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  SystemFile file;
  const std::optional<FileError> refused = file.Open(name.c_str(), kAppend);
  CloseHandle(holder);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->cause, FileCause::sharingViolation);
  EXPECT_EQ(refused->os_error, ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(file.Open(name.c_str(), kAppend)) << "free again";
}

TEST(SystemFileWin32, ErrorNumbersGiveCausesAndTexts) {
  const struct {
    long error;
    int cause;
  } cases[] = {
      {ERROR_SUCCESS, FileCause::none},
      {ERROR_FILE_NOT_FOUND, FileCause::fileNotFound},
      {ERROR_PATH_NOT_FOUND, FileCause::fileNotFound},
      {ERROR_INVALID_NAME, FileCause::badPath},
      {ERROR_ACCESS_DENIED, FileCause::accessDenied},
      {ERROR_SHARING_VIOLATION, FileCause::sharingViolation},
      {ERROR_LOCK_VIOLATION, FileCause::sharingViolation},
      {ERROR_DISK_FULL, FileCause::diskFull},
      {ERROR_HANDLE_DISK_FULL, FileCause::diskFull},
      {ERROR_INVALID_HANDLE, FileCause::invalidFile},
      {ERROR_NEGATIVE_SEEK, FileCause::badSeek},
      {ERROR_TOO_MANY_OPEN_FILES, FileCause::tooManyOpenFiles},
      {ERROR_NOT_SUPPORTED, FileCause::genericException},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemErrorCause(c.error), c.cause) << c.error;
  const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '\r');
}

// Asked for a regular file only, the open refuses a named pipe (whose
// writes would wait for its reader), a device and a folder, without waiting,
// and takes a file.
TEST(SystemFileWin32, OnlyADiskFileIsARegularFile) {
  const std::string dir = MakeTempDir("system_file");
  const std::string pipe_name = "\\\\.\\pipe\\fendorin-log-" + std::to_string(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeA(pipe_name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  constexpr SystemFile::OpenMode kRegularAppend{.create = true, .append = true, .regular_only = true};
  for (const std::string& name : {pipe_name, std::string("NUL"), dir + "\\NUL", dir}) {
    SystemFile file;
    const std::optional<FileError> refused = file.Open(name.c_str(), kRegularAppend);
    ASSERT_TRUE(refused) << name;
    EXPECT_FALSE(file.IsOpen()) << name;
    if (name != dir) {
      EXPECT_EQ(refused->cause, FileCause::accessDenied) << name;
    }
  }
  CloseHandle(pipe);
  SystemFile file;
  EXPECT_FALSE(file.Open((dir + "\\log.txt").c_str(), kRegularAppend));
  EXPECT_FALSE(file.Write("line\r\n"));
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(ReadFile(dir + "\\log.txt"), "line\r\n");
}

}  // namespace
