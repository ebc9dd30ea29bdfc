#include "platform/winapp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

TEST(CommandLineText, JoinsArgumentsWithSingleBlanks) {
  struct {
    std::vector<const char*> argv;
    std::string want;
  } cases[] = {
      {{"Fendorin"}, ""},
      {{"Fendorin", "/quiet"}, "/quiet"},
      {{"Fendorin", "h", "", "", "/r"}, "h   /r"},  // empty account: blanks in a row
      {{"Fendorin", "a b", "c"}, "a b c"},
      {{"Fendorin", "h", "u", ""}, "h u "},  // trailing blank kept
      {{"Fendorin", "", "u"}, "u"},          // blanks right after the program name are dropped
      {{"Fendorin", "\tx"}, "x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CommandLineText(static_cast<int>(c.argv.size()), c.argv.data()), c.want);
}

TEST(AppTitleFromPath, FileNameWithoutFolderAndExtension) {
  EXPECT_EQ(AppTitleFromPath("/opt/game/Fendorin"), "Fendorin");
  EXPECT_EQ(AppTitleFromPath("Fendorin.exe"), "Fendorin");
  EXPECT_EQ(AppTitleFromPath("C:\\Game\\Fendorin.EXE"), "Fendorin");
  EXPECT_EQ(AppTitleFromPath("/a.b/tool"), "tool");
  EXPECT_EQ(AppTitleFromPath(".hidden"), ".hidden");
}

// Memory that runs out in start-up ends it with a line on standard error,
// never through std::terminate, and the process still exits with 0.
TEST(AfxWinMain, AnExceptionThatEscapesStartUpIsWrittenToStandardError) {
  class FailingApp : public CWinApp {
   public:
    FailingApp() : CWinApp("Probe") {}
    BOOL InitInstance() override { throw std::bad_alloc(); }
  } app;
#ifndef _WIN32
  unsetenv("DISPLAY");  // no display: nothing to probe (Windows has no such variable)
#endif
  const char* argv[] = {"probe", "/quiet"};
  testing::internal::CaptureStderr();
  EXPECT_EQ(AfxWinMain(2, const_cast<char**>(argv)), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Probe: start-up failed: std::bad_alloc\n");
}
