#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {

// The C runtime split this test program's command line into argv; the text
// the program gets is the line behind the program name, whole.
TEST(ProcessWin32, CommandLineIsWhatFollowsTheProgramName) {
  std::string joined;
  const std::vector<std::string> argv = ::testing::internal::GetArgvs();
  for (size_t i = 1; i < argv.size(); ++i) joined += (i > 1 ? " " : "") + argv[i];
  EXPECT_EQ(ProcessCommandLine(0, nullptr), joined);
}

TEST(ProcessWin32, ExecutableIsTheModulesFile) {
  const std::string path = ExecutableFilePath("not this");
  ASSERT_GT(path.size(), 4u);
  EXPECT_EQ(path.substr(path.size() - 4), ".exe");
  EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
  EXPECT_NE(path.find('\\'), std::string::npos) << "a Windows path: " << path;
}

}  // namespace
