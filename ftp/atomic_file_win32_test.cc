// Atomic files on Windows: paths in the ANSI code page, and what Windows
// refuses where POSIX systems allow it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "ftp/atomic_file.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

std::string ReadWide(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::set<std::wstring> WideEntries(const fs::path& folder) {
  std::set<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().wstring());
  return names;
}

// A game folder named "Città": the host passes the name in code page 1252,
// where à is the byte 0xE0; the file must land in the folder whose UTF-16
// name has U+00E0, with and without a file there before.
TEST(AtomicFileWin32, PathsAreReadInTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
  const std::string dir = MakeTempDir("atomic");
  const fs::path folder = fs::path(dir) / L"Citt\u00E0";
  ASSERT_TRUE(fs::create_directory(folder));
  const std::string path = dir + "\\Citt\xE0\\_MARCHE.EXE";
  for (const char* bytes : {"first", "second"}) {
    AtomicFile f;
    ASSERT_TRUE(f.Open(path)) << bytes;
    ASSERT_TRUE(f.Write(bytes, std::strlen(bytes)));
    ASSERT_TRUE(f.Commit(true)) << bytes;
    EXPECT_EQ(ReadWide(folder / L"_MARCHE.EXE"), bytes);
    EXPECT_EQ(WideEntries(folder), std::set<std::wstring>{L"_MARCHE.EXE"});
  }
}

// Windows does not replace a read-only file; the old one stays, and so does
// nothing else.
TEST(AtomicFileWin32, AReadOnlyFileIsNotReplaced) {
  const std::string dir = MakeTempDir("atomic");
  const std::string path = dir + "\\_MARCHE.EXE";
  WriteFile(path, "old");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  AtomicFile f;
  ASSERT_TRUE(f.Open(path));
  ASSERT_TRUE(f.Write("new", 3));
  EXPECT_FALSE(f.Commit(true));
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(FolderEntries(dir), std::set<std::string>{"_MARCHE.EXE"});
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
