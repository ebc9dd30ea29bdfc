// A link takes its path whether or not its target is there.
#include <unistd.h>

#include <gtest/gtest.h>

#include "ftp/local_file.h"
#include "tests/support/files.h"

namespace {

TEST(LocalPathTakenPosix, LinksAreNotFollowed) {
  std::string dir = MakeTempDir("local");
  WriteFile(dir + "/target", "x");
  ASSERT_EQ(::symlink("target", (dir + "/link").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (dir + "/dangling").c_str()), 0);
  EXPECT_TRUE(LocalPathTaken(dir + "/link"));
  EXPECT_TRUE(LocalPathTaken(dir + "/dangling")) << "the link itself is there";
}

}  // namespace
