// The progress window and the message box under Xvfb (no window manager),
// driven by window_probe, which runs no event loop between its steps: what a
// screenshot shows while the probe is paused was brought to the screen by the
// step itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/target.h"
#include "tests/support/xvfb.h"

namespace {

using namespace std::chrono_literals;

class Probe {
 public:
  Probe(const Xvfb& x, const std::string& lang, std::vector<std::string> steps) {
    ProcessOptions options = x.Options();
    options.env_set["LANG"] = lang;
    options.env_unset = {"LC_ALL", "LC_MESSAGES"};
    steps.insert(steps.begin(), BinaryDir() + "/window_probe");
    process_ = std::make_unique<Process>(steps, options);
  }
  // Waits until the probe printed `line`.
  bool WaitForLine(const std::string& line, std::chrono::milliseconds limit = 15s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (process_->Stdout().find(line + "\n") != std::string::npos) return true;
      if (!process_->Running()) return process_->Stdout().find(line + "\n") != std::string::npos;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  void Continue() { kill(process_->pid(), SIGUSR1); }
  Process& process() { return *process_; }

 private:
  std::unique_ptr<Process> process_;
};

// The status control: 7, 7, 172 x 46 of the 186 x 60 units of the window.
struct Area {
  int x, y, w, h;
};
Area StatusArea(const Xvfb::Geometry& g) {
  return {g.width * 7 / 186, g.height * 7 / 60, g.width * 172 / 186, g.height * 46 / 60};
}

const std::string kLongText =
    "One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
    "sixteen seventeen eighteen nineteen twenty twenty-one twenty-two twenty-three twenty-four "
    "twenty-five twenty-six twenty-seven twenty-eight twenty-nine thirty thirty-one thirty-two "
    "thirty-three thirty-four thirty-five thirty-six thirty-seven thirty-eight thirty-nine forty "
    "forty-one forty-two forty-three forty-four forty-five forty-six forty-seven forty-eight";

TEST(ProgressWindow, EachChangeIsOnTheScreenWhenSetMessageReturns) {
  FENDORIN_LINUX_ONLY("the windows of the X11 build; the Windows build draws its own");
  Xvfb x;
  ASSERT_TRUE(x.started());
  Probe probe(x, "en_US.UTF-8",
              {"create", "pause", "show", "pause", "msg:Initializing connection...", "pause",
               "msg:", "pause", "msg:" + kLongText, "pause", "destroy", "pause"});

  ASSERT_TRUE(probe.WaitForLine("paused 1"));
  EXPECT_FALSE(x.WaitForWindow("Waiting...", 300ms)) << "created hidden";
  probe.Continue();

  ASSERT_TRUE(probe.WaitForLine("paused 2"));
  std::optional<std::string> id = x.WaitForWindow("Waiting...", 5s);
  ASSERT_TRUE(id);
  EXPECT_NE(x.Property(*id, "WM_NAME").find("\"Waiting...\""), std::string::npos);
  Xvfb::Geometry g = x.WindowGeometry(*id);
  EXPECT_NEAR(g.x + g.width / 2, 512, 2);
  EXPECT_NEAR(g.y + g.height / 2, 384, 2);
  Area status = StatusArea(g);
  GreyImage empty = ReadGreyArea(x.Screenshot("progress_empty"), g.x, g.y, g.width, g.height);
  ASSERT_GT(empty.width, 0);
  EXPECT_EQ(empty.DarkPixels(0, 0, g.width, g.height), 0) << "the placeholder never shows";
  probe.Continue();

  ASSERT_TRUE(probe.WaitForLine("paused 3"));
  GreyImage one = ReadGreyArea(x.Screenshot("progress_one_line"), g.x, g.y, g.width, g.height);
  EXPECT_EQ(one.DarkRowRuns(status.x, status.y, status.w, status.h), 1);
  EXPECT_GT(one.DarkPixels(status.x, status.y, status.w / 2, status.h), 0) << "left-aligned";
  probe.Continue();

  ASSERT_TRUE(probe.WaitForLine("paused 4"));
  GreyImage cleared = ReadGreyArea(x.Screenshot("progress_cleared"), g.x, g.y, g.width, g.height);
  EXPECT_EQ(cleared.DarkPixels(0, 0, g.width, g.height), 0) << "\"\" empties the status line";
  probe.Continue();

  ASSERT_TRUE(probe.WaitForLine("paused 5"));
  GreyImage wrapped = ReadGreyArea(x.Screenshot("progress_wrapped"), g.x, g.y, g.width, g.height);
  // Five whole lines fit; like the static control it stands for, the window
  // may show the top of a sixth, cut at the control's bottom edge.
  int lines = wrapped.DarkRowRuns(0, 0, g.width, g.height);
  EXPECT_GE(lines, 5) << "five lines fit";
  EXPECT_LE(lines, 6) << "the rest is clipped";
  EXPECT_EQ(wrapped.DarkPixels(0, status.y + status.h + 1, g.width, g.height), 0)
      << "nothing below the control";
  EXPECT_EQ(wrapped.DarkPixels(status.x + status.w + 1, 0, g.width, g.height), 0)
      << "wrapped inside the control's width";
  probe.Continue();

  ASSERT_TRUE(probe.WaitForLine("paused 6"));
  EXPECT_TRUE(x.WaitForNoWindow("Waiting...", 2s)) << "DestroyWindow removes the window";
  probe.Continue();
  std::optional<int> code = probe.process().Wait(15s);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0) << probe.process().Stderr();
}

TEST(ProgressWindow, CaptionFollowsTheLanguage) {
  FENDORIN_LINUX_ONLY("the windows of the X11 build; the Windows build draws its own");
  struct {
    const char* lang;
    const char* caption;
    const char* shot;
  } cases[] = {
      {"de_DE.UTF-8", "Warten...", "progress_german"},
      {"it_IT.UTF-8", "Attendere...", "progress_italian"},
      {"en_GB.UTF-8", "Waiting...", "progress_english"},
  };
  Xvfb x;
  ASSERT_TRUE(x.started());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    Probe probe(x, c.lang, {"create", "msg:Abladung file... im Gange (äöü ß)", "show", "pause"});
    ASSERT_TRUE(probe.WaitForLine("paused 1"));
    std::optional<std::string> id = x.WaitForWindow(c.caption, 5s);
    ASSERT_TRUE(id);
    EXPECT_EQ(x.WindowName(*id), c.caption);
    Xvfb::Geometry g = x.WindowGeometry(*id);
    GreyImage image = ReadGreyArea(x.Screenshot(c.shot), g.x, g.y, g.width, g.height);
    EXPECT_EQ(image.DarkRowRuns(0, 0, g.width, g.height), 1)
        << "a text set while hidden is there when shown";
    probe.Continue();
    EXPECT_EQ(probe.process().Wait(15s), std::optional<int>(0));
  }
}

class MessageBoxKeys : public testing::TestWithParam<DismissCase> {};

TEST_P(MessageBoxKeys, BoxOwnedByTheProgressWindowClosesOnKey) {
  FENDORIN_LINUX_ONLY("the windows of the X11 build; the Windows build draws its own");
  Xvfb x;
  ASSERT_TRUE(x.started());
  Probe probe(x, "en_US.UTF-8",
              {"create", "msg:Connection to Internet...", "show", "wait-on",
               "box:An error occours during FTP connection.\n  Please check Internet "
               "configuration and that WININET.DLL is on the Path.",
               "pause", "wait-off", "destroy"});
  std::optional<std::string> progress = x.WaitForWindow("Waiting...", 15s);
  ASSERT_TRUE(progress);
  std::optional<std::string> box = x.WaitForWindow("Fendorin", 15s);
  ASSERT_TRUE(box) << probe.process().Stderr();
  EXPECT_EQ(x.WindowName(*box), "Fendorin");
  // Transient for the progress window: its window manager keeps the box above it.
  std::string transient = x.Property(*box, "WM_TRANSIENT_FOR");
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(*progress));
  EXPECT_NE(transient.find(hex), std::string::npos) << transient;

  Xvfb::Geometry g = x.WindowGeometry(*box);
  EXPECT_NEAR(g.x + g.width / 2, 512, 2);
  GreyImage image =
      ReadGreyArea(x.Screenshot(std::string("message_box_") + GetParam().name), g.x, g.y, g.width,
                   g.height);
  ASSERT_GT(image.width, 0);
  // The text beside the icon: two lines, as "\r\n" breaks it.
  EXPECT_EQ(image.DarkRowRuns(60, 0, g.width - 60, g.height / 2), 2);
  EXPECT_FALSE(probe.WaitForLine("box closed 1", 200ms)) << "the box is modal";

  x.Dismiss(*box, GetParam().key);
  ASSERT_TRUE(probe.WaitForLine("box closed 1"));
  EXPECT_TRUE(x.WaitForNoWindow("Fendorin", 2s));
  ASSERT_TRUE(probe.WaitForLine("paused 1"));
  // The uncovered progress window is whole again.
  Xvfb::Geometry pg = x.WindowGeometry(*progress);
  GreyImage after = ReadGreyArea(x.Screenshot(std::string("message_box_closed_") +
                                              GetParam().name),
                                 pg.x, pg.y, pg.width, pg.height);
  EXPECT_EQ(after.DarkRowRuns(0, 0, pg.width, pg.height), 1);
  probe.Continue();
  EXPECT_EQ(probe.process().Wait(15s), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(Keys, MessageBoxKeys,
                         testing::Values(DismissCase{"Return", "enter"}, DismissCase{"Escape", "escape"},
                                         DismissCase{Xvfb::kCloseBox, "close_box"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBoxConsole, WithoutDisplayPrintsCaptionAndText) {
  FENDORIN_LINUX_ONLY("the windows of the X11 build; the Windows build draws its own");
  ProcessOptions options;
  options.env_unset.push_back("DISPLAY");
  options.env_set["LANG"] = "en_US.UTF-8";
  RunResult r = RunProcess({BinaryDir() + "/window_probe", "create", "msg:Connection...", "show",
                            "box:Line one\nLine two", "boxid:110", "msg:Closing...", "destroy"},
                           options, 30s);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err,
            "Waiting...\nConnection...\nFendorin: Line one\nLine two\n"
            "Fendorin: Insert a valid FTP address.\nClosing...\n");
  EXPECT_EQ(r.out, "box closed 1\nbox closed 1\ndone\n");
}

}  // namespace
