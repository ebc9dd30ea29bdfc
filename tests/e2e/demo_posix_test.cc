// The demo (tools/demo.sh) run twice in a row: each run succeeds, starts
// from a clean folder, and leaves its work there to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/target.h"

namespace {

RunResult RunDemo(const std::string& folder) {
  ProcessOptions options;
  options.env_set = {{"BUILD_DIR", BinaryDir()}, {"FENDORIN_DEMO_DIR", folder}};
  options.env_unset = {"DISPLAY"};  // the windows go to the console, without delays
  return RunProcess({SourceDir() + "/tools/demo.sh"}, options, std::chrono::seconds(120));
}

constexpr char kLinuxDemo[] = "the demo runs this Linux build's programs with its POSIX window station";

TEST(Demo, KeepsItsFolderAndTheNextRunStartsItAfresh) {
  FENDORIN_LINUX_ONLY(kLinuxDemo);
  if (geteuid() != 0 && RunProcess({"unshare", "-rn", "true"}).exit_code != 0)
    GTEST_SKIP() << "not root, and no user namespace for the demo's private network";
  const std::string folder = MakeTempDir("demo") + "/demo";
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    RunResult r = RunDemo(folder);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("the demo's files go to " + folder), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(folder + "/game/_MARCHE.EXE"), ReadFile(folder + "/ftp/_MARCHE.EXE"));
    const std::string log = ReadFile(folder + "/game/log.txt");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << "only this run's two lines:\n" << log;
  }
}

// A folder the demo did not make is never removed.
TEST(Demo, LeavesAForeignFolderAlone) {
  FENDORIN_LINUX_ONLY(kLinuxDemo);
  const std::string folder = MakeTempDir("not-a-demo");
  WriteFile(folder + "/notes.txt", "mine");
  RunResult r = RunDemo(folder);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("is not a demo folder"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(folder + "/notes.txt"), "mine");
}

}  // namespace
