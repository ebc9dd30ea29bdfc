// What an atomic file promises on every system.
#include "ftp/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/files.h"

namespace {

std::string FreshDir() { return MakeTempDir("atomic"); }

// The old bytes must survive Write and change only at Commit, with no temporary file left in the
// folder.
TEST(AtomicFile, CommitReplacesAndLeavesNothingElse) {
  std::string dir = FreshDir();
  std::string path = dir + "/_MARCHE.EXE";
  WriteFile(path, "old");
  AtomicFile f;
  ASSERT_TRUE(f.Open(path));
  ASSERT_TRUE(f.Write("new bytes", 9));
  EXPECT_EQ(ReadFile(path), "old") << "untouched until commit";
  ASSERT_TRUE(f.Commit(true));
  EXPECT_EQ(ReadFile(path), "new bytes");
  EXPECT_EQ(FolderEntries(dir), std::set<std::string>{"_MARCHE.EXE"});
}

// Leaving scope without Commit must keep the old file and remove the new one.
TEST(AtomicFile, DiscardLeavesOldFileAndNoTemp) {
  std::string dir = FreshDir();
  std::string path = dir + "/f";
  WriteFile(path, "old");
  {
    AtomicFile f;
    ASSERT_TRUE(f.Open(path));
    ASSERT_TRUE(f.Write("partial", 7));
  }  // destroyed without commit
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(FolderEntries(dir), std::set<std::string>{"f"});
}

TEST(AtomicFile, NoReplaceKeepsExistingFile) {
  std::string dir = FreshDir();
  std::string path = dir + "/f";
  WriteFile(path, "old");
  AtomicFile f;
  ASSERT_TRUE(f.Open(path));
  ASSERT_TRUE(f.Write("new", 3));
  // f exists, so a no-replace Commit fails, and the folder still holds only f.
  EXPECT_FALSE(f.Commit(false));
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(FolderEntries(dir), std::set<std::string>{"f"});

  std::string fresh = dir + "/g";
  AtomicFile g;
  ASSERT_TRUE(g.Open(fresh));
  ASSERT_TRUE(g.Write("new", 3));
  // g does not exist, so the same call succeeds.
  EXPECT_TRUE(g.Commit(false));
  EXPECT_EQ(ReadFile(fresh), "new");
}

TEST(AtomicFile, MissingFolderFailsToOpen) {
  AtomicFile f;
  // The same object serves both calls, since Open first drops whatever it held.
  EXPECT_FALSE(f.Open(FreshDir() + "/no/such/f"));
  EXPECT_FALSE(f.Open(""));
}

TEST(AtomicFile, TargetThatIsAFolderFailsAndStays) {
  std::string dir = FreshDir();
  std::string path = dir + "/sub";
  std::filesystem::create_directory(path);
  WriteFile(path + "/inside", "x");
  AtomicFile f;
  // Open succeeds because the new file goes in the parent folder; only Commit meets the folder,
  // and it must fail, leaving the folder and its contents as they were.
  ASSERT_TRUE(f.Open(path));
  ASSERT_TRUE(f.Write("new", 3));
  EXPECT_FALSE(f.Commit(true));
  EXPECT_EQ(ReadFile(path + "/inside"), "x");
  EXPECT_EQ(FolderEntries(dir), std::set<std::string>{"sub"});
}

}  // namespace
