// The information dialog of the real program under Xvfb (no window manager;
// for a Windows build, Wine's virtual desktop), and its console fallback when
// no display can be opened.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"
#include "tests/support/xvfb.h"

namespace {

using namespace std::chrono_literals;

const char* const kCaption = "Aggiornamento da Internet";
const char* const kLines[] = {"Programma di supporto a Brivanto", "Support Program for Brivanto",
                              "Hilfsprogramm zu Brivanto"};

// The program started without arguments, as the game's setup would, through
// hostwnd, which reports its exit code whatever runs it.
UpdateRun InfoRun(const Xvfb& x, const std::string& lang) {
  UpdateRun run;
  run.args = std::vector<std::string>{};
  run.display = x.display();
  run.env_set = {{"LANG", lang}};
  run.env_unset = {"LC_ALL", "LC_MESSAGES"};
  return run;
}

// The yellow of the icon's arrow (colour 11 of the 16).
constexpr uint32_t kIconYellow = 0xFFFF00;

// A display number with no server behind it.
std::string UnusedDisplay() {
  for (int n = 99; n < 200; ++n) {
    if (!FileExists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
  }
  return ":199";
}

class InfoDialogKeys : public testing::TestWithParam<DismissCase> {};

TEST_P(InfoDialogKeys, ShowsTheThreeLinesAndTheKeyEndsTheProgram) {
  Xvfb x;
  ASSERT_TRUE(x.started());
  BackgroundUpdateRun program(InfoRun(x, "de_DE.UTF-8"));  // the dialog is Italian whatever the language
  std::optional<std::string> id = x.WaitForWindow(kCaption, 15s);
  ASSERT_TRUE(id) << program.Stderr();
  EXPECT_EQ(x.WindowName(*id), kCaption);

  Xvfb::Geometry g = x.WindowGeometry(*id);
  Xvfb::Geometry c = x.ClientArea(*id);
  // The three text lines fill the top 37 of 68 dialog units.
  const int text_bottom = c.height * 37 / 68;
  std::string shot;
  GreyImage image = x.AreaOnceReady(
      std::string("info_dialog_") + GetParam().name, c,
      [&](const GreyImage& i) { return i.DarkRowRuns(0, 0, c.width, text_bottom) == 3; }, &shot);
  ASSERT_GT(image.width, 0);
  EXPECT_EQ(image.DarkRowRuns(0, 0, c.width, text_bottom), 3);
  if (TargetIsWindows()) {
    // Where the template puts it (0, 0; no DS_CENTER), 185 x 68 dialog units
    // of 8-point MS Sans Serif (base units 6 x 13, as on Windows at 96 dpi).
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(c.width, 278);
    EXPECT_EQ(c.height, 111);
    EXPECT_GT(CountColour(shot, g.x, g.y, 24, 24, kIconYellow), 0) << "icon 128 in the caption";
  } else {
    EXPECT_NE(x.Property(*id, "WM_NAME").find(kCaption), std::string::npos);
    EXPECT_NE(x.Property(*id, "_NET_WM_ICON").find("32 x 32"), std::string::npos)
        << "icon 128 is the window's icon";
    // Centred on the 1024 x 768 screen.
    EXPECT_NEAR(g.x + g.width / 2, 512, 2);
    EXPECT_NEAR(g.y + g.height / 2, 384, 2);
  }
  // Each line is centred.
  int left = c.width, right = -1;
  for (int xx = 0; xx < c.width; ++xx)
    if (image.DarkPixels(xx, 0, 1, text_bottom) > 0) {
      left = std::min(left, xx);
      right = std::max(right, xx);
    }
  EXPECT_NEAR(left, c.width - 1 - right, 4) << "the longest line is centred";

  x.Dismiss(*id, GetParam().key);
  UpdateRunResult r = program.Finish(15s);
  EXPECT_EQ(r.exit_code, 0) << "the dialog stayed open after " << GetParam().key << "\n" << r.report;
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(x.WaitForNoWindow(kCaption, 2s));
}

INSTANTIATE_TEST_SUITE_P(Keys, InfoDialogKeys,
                         testing::Values(DismissCase{"Return", "enter"}, DismissCase{"Escape", "escape"},
                                         DismissCase{"space", "ok_button"},
                                         DismissCase{Xvfb::kCloseBox, "close_box"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InfoDialogConsole, WithoutDisplayPrintsTheTextsAndExitsZero) {
  for (bool unreachable : {false, true}) {
    SCOPED_TRACE(unreachable ? "unreachable display" : "no display");
    if (unreachable && TargetIsWindows()) continue;  // Wine has nothing to fall back to there
    ProcessOptions options;
    if (unreachable)
      options.env_set["DISPLAY"] = UnusedDisplay();
    else
      TargetWithoutDisplay(&options);
    RunResult r = RunProcess(TargetCommand(TargetProgram("Fendorin"), {}), options, 30s);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(TargetText(r.err), std::string(kCaption) + "\n" + kLines[0] + "\n" + kLines[1] + "\n" +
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
  RunResult r = RunProcess({TargetProgram("Fendorin")}, options, 60s);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, std::string(kCaption) + "\n" + kLines[0] + "\n" + kLines[1] + "\n" +
                       kLines[2] + "\n");
}

}  // namespace
