// Which local paths count as taken, on every system.
#include "ftp/local_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/files.h"

namespace {

TEST(LocalPathTaken, FilesAndFoldersButNothingElse) {
  std::string dir = MakeTempDir("local");
  WriteFile(dir + "/f", "");
  std::filesystem::create_directory(dir + "/sub");
  EXPECT_TRUE(LocalPathTaken(dir + "/f")) << "even when empty";
  EXPECT_TRUE(LocalPathTaken(dir + "/sub"));
  EXPECT_TRUE(LocalPathTaken(dir));
  EXPECT_FALSE(LocalPathTaken(dir + "/missing"));
  EXPECT_FALSE(LocalPathTaken(dir + "/missing/f"));
  EXPECT_FALSE(LocalPathTaken(""));
}

}  // namespace
