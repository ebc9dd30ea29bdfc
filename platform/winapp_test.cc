#include "platform/winapp.h"

#include <gtest/gtest.h>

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
