// Atomic files on Windows: paths in the ANSI code page, and what Windows
// refuses where POSIX systems allow it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "ftp/atomic_file.h"
#include "tests/support/code_page_folder.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

std::set<std::wstring> WideEntries(const fs::path& folder) {
  std::set<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().wstring());
  return names;
}

// A game folder named "Città", with and without a file there before.
TEST(AtomicFileWin32, PathsAreReadInTheAnsiCodePage) {
  std::string why;
  const std::optional<CodePageFolder> folder = MakeCodePageFolder("atomic", &why);
  if (!folder) GTEST_SKIP() << why;
  for (const char* bytes : {"first", "second"}) {
    AtomicFile f;
    ASSERT_TRUE(f.Open(folder->ansi + "\\_MARCHE.EXE")) << bytes;
    ASSERT_TRUE(f.Write(bytes, std::strlen(bytes)));
    ASSERT_TRUE(f.Commit(true)) << bytes;
    EXPECT_EQ(ReadFileAt(folder->wide / L"_MARCHE.EXE"), bytes);
    EXPECT_EQ(WideEntries(folder->wide), std::set<std::wstring>{L"_MARCHE.EXE"});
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
