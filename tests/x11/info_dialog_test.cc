// The information dialog of the real program under Xvfb (no window manager),
// and its console fallback when no display can be opened.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/target.h"
#include "tests/support/xvfb.h"

namespace {

using namespace std::chrono_literals;

const char* const kCaption = "Aggiornamento da Internet";
const char* const kLines[] = {"Programma di supporto a Brivanto", "Support Program for Brivanto",
                              "Hilfsprogramm zu Brivanto"};

std::string Program() { return BinaryDir() + "/Fendorin"; }

// A display number with no server behind it.
std::string UnusedDisplay() {
  for (int n = 99; n < 200; ++n) {
    if (!FileExists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
  }
  return ":199";
}

class InfoDialogKeys : public testing::TestWithParam<DismissCase> {};

TEST_P(InfoDialogKeys, ShowsTheThreeLinesAndTheKeyEndsTheProgram) {
  FENDORIN_LINUX_ONLY("the windows of the X11 build; the Windows build draws its own");
  Xvfb x;
  ASSERT_TRUE(x.started());
  ProcessOptions options = x.Options();
  options.env_set["LANG"] = "de_DE.UTF-8";  // the dialog is Italian whatever the language
  Process program({Program()}, options);
  std::optional<std::string> id = x.WaitForWindow(kCaption, 15s);
  ASSERT_TRUE(id) << program.Stderr();
  EXPECT_EQ(x.WindowName(*id), kCaption);
  EXPECT_NE(x.Property(*id, "WM_NAME").find(kCaption), std::string::npos);
  EXPECT_NE(x.Property(*id, "_NET_WM_ICON").find("32 x 32"), std::string::npos)
      << "icon 128 is the window's icon";

  Xvfb::Geometry g = x.WindowGeometry(*id);
  // Centred on the 1024 x 768 screen.
  EXPECT_NEAR(g.x + g.width / 2, 512, 2);
  EXPECT_NEAR(g.y + g.height / 2, 384, 2);
  std::string shot = x.Screenshot(std::string("info_dialog_") + GetParam().name);
  GreyImage image = ReadGreyArea(shot, g.x, g.y, g.width, g.height);
  ASSERT_GT(image.width, 0);
  // The three text lines fill the top 37 of 68 dialog units; each is centred.
  int text_bottom = g.height * 37 / 68;
  EXPECT_EQ(image.DarkRowRuns(0, 0, g.width, text_bottom), 3);
  int left = g.width, right = -1;
  for (int xx = 0; xx < g.width; ++xx)
    if (image.DarkPixels(xx, 0, 1, text_bottom) > 0) {
      left = std::min(left, xx);
      right = std::max(right, xx);
    }
  EXPECT_NEAR(left, g.width - 1 - right, 4) << "the longest line is centred";

  x.Dismiss(*id, GetParam().key);
  std::optional<int> code = program.Wait(15s);
  ASSERT_TRUE(code) << "the dialog stayed open after " << GetParam().key;
  EXPECT_EQ(*code, 0);
  EXPECT_TRUE(x.WaitForNoWindow(kCaption, 2s));
}

INSTANTIATE_TEST_SUITE_P(Keys, InfoDialogKeys,
                         testing::Values(DismissCase{"Return", "enter"}, DismissCase{"Escape", "escape"},
                                         DismissCase{"space", "ok_button"},
                                         DismissCase{Xvfb::kCloseBox, "close_box"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InfoDialogConsole, WithoutDisplayPrintsTheTextsAndExitsZero) {
  FENDORIN_LINUX_ONLY("the windows of the X11 build; the Windows build draws its own");
  for (bool unreachable : {false, true}) {
    ProcessOptions options;
    if (unreachable)
      options.env_set["DISPLAY"] = UnusedDisplay();
    else
      options.env_unset.push_back("DISPLAY");
    RunResult r = RunProcess({Program()}, options, 30s);
    SCOPED_TRACE(unreachable ? "unreachable display" : "DISPLAY unset");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, std::string(kCaption) + "\n" + kLines[0] + "\n" + kLines[1] + "\n" +
                         kLines[2] + "\n");
    EXPECT_EQ(r.out, "");
  }
}

// An X server that takes the connection and never answers: the program gives
// up on it after a while and shows the dialog on the console.
TEST(InfoDialogConsole, DisplayThatNeverAnswersFallsBackToTheConsole) {
  FENDORIN_LINUX_ONLY("the windows of the X11 build; the Windows build draws its own");
  SilentDisplay silent;
  ASSERT_FALSE(silent.display().empty());
  ProcessOptions options;
  options.env_set["DISPLAY"] = silent.display();
  RunResult r = RunProcess({Program()}, options, 60s);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, std::string(kCaption) + "\n" + kLines[0] + "\n" + kLines[1] + "\n" +
                       kLines[2] + "\n");
}

}  // namespace
