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

// Open deletes the new files that killed writers of the same path left,
// and nothing else: not the file of a writer still at work (held open
// without delete sharing, as every writer holds its own), not a name that
// only looks like one, not a folder.
TEST(AtomicFileWin32, OpenRemovesOnlyUnheldLeftoversOfThePath) {
  const std::string dir = MakeTempDir("atomic");
  const std::string path = dir + "\\_MARCHE.EXE";
  WriteFile(path, "old");
  for (const char* name : {"_MARCHE.EXE.part-123-0-456", "_MARCHE.EXE.part-1-22-333333"})
    WriteFile(dir + "\\" + name, "killed writer's bytes");
  const std::string held = "_MARCHE.EXE.part-124-1-457";
  const HANDLE holder = CreateFileA((dir + "\\" + held).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  std::set<std::string> stay = {"_MARCHE.EXE", held};
  for (const char* look_alike : {"_MARCHE.EXE.part-1-2", "_MARCHE.EXE.part-1-2-3x", "_MARCHE.EXE.part-1-2-3.bak",
                                 "_MARCHE.EXE.partial-1-2-3", "X_MARCHE.EXE.part-1-2-3", "log.txt.part-1-2-3"}) {
    WriteFile(dir + "\\" + look_alike, "someone else's");
    stay.insert(look_alike);
  }
  ASSERT_TRUE(CreateDirectoryA((dir + "\\_MARCHE.EXE.part-8-8-8").c_str(), nullptr));
  stay.insert("_MARCHE.EXE.part-8-8-8");

  AtomicFile f;
  ASSERT_TRUE(f.Open(path));
  std::set<std::string> entries = FolderEntries(dir);
  CloseHandle(holder);
  // Besides those that stay: this writer's own new file, and nothing else.
  for (const std::string& name : stay) EXPECT_EQ(entries.erase(name), 1u) << name;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.begin()->rfind("_MARCHE.EXE.part-", 0), 0u) << *entries.begin();
  f.Discard();
  EXPECT_EQ(FolderEntries(dir), stay);
}

// The replaced file's attributes go to the new one: hidden stays hidden.
// Windows' ReplaceFileW keeps them (and the security) by itself; Wine 8's is
// a rename, so this holds there only because the writer gives them too.
TEST(AtomicFileWin32, ReplacementKeepsTheAttributes) {
  const std::string dir = MakeTempDir("atomic");
  const std::string path = dir + "\\_MARCHE.EXE";
  WriteFile(path, "old");
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  if (!SetFileAttributesA(path.c_str(), kept) || (GetFileAttributesA(path.c_str()) & kept) != kept)
    GTEST_SKIP() << "this file system keeps no hidden attribute (Wine keeps it in an extended attribute)";
  AtomicFile f;
  ASSERT_TRUE(f.Open(path));
  ASSERT_TRUE(f.Write("new", 3));
  ASSERT_TRUE(f.Commit(true));
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(GetFileAttributesA(path.c_str()) & (kept | FILE_ATTRIBUTE_READONLY), kept);

  // A first download gets the attributes of any new file.
  const std::string fresh = dir + "\\fresh";
  AtomicFile g;
  ASSERT_TRUE(g.Open(fresh));
  ASSERT_TRUE(g.Commit(true));
  EXPECT_EQ(GetFileAttributesA(fresh.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

}  // namespace
