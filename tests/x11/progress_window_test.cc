// The progress window and the message box under Xvfb (no window manager; for
// a Windows build, Wine's virtual desktop), driven by window_probe, which
// runs no event loop between its steps: what a screenshot shows while the
// probe is paused was brought to the screen by the step itself.
#include <gtest/gtest.h>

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
  Probe(const Xvfb& x, const std::string& lang, const std::vector<std::string>& steps)
      : go_(MakeTempDir("probe-go")) {
    ProcessOptions options = x.Options();
    options.env_set["LANG"] = lang;
    options.env_unset = {"LC_ALL", "LC_MESSAGES"};
    options.env_set["FENDORIN_PROBE_CONTINUE"] = TargetPath(go_);
    process_ = std::make_unique<Process>(TargetWindowCommand(TargetProgram("window_probe"), steps), options);
  }
  std::string Stdout() { return TargetText(process_->Stdout()); }
  // Waits until the probe printed `line`.
  bool WaitForLine(const std::string& line, std::chrono::milliseconds limit = 15s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Stdout().find(line + "\n") != std::string::npos) return true;
      if (!process_->Running()) return Stdout().find(line + "\n") != std::string::npos;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // Ends the latest pause.
  void Continue() { WriteFile(go_ + "/" + std::to_string(++continued_), ""); }
  // Whether the probe went through its steps to the end and exited: exit
  // code 0, or under Wine, whose desktop ends with a code of its own, the
  // probe's last line.
  bool EndedNormally(std::chrono::milliseconds limit = 15s) {
    std::optional<int> code = process_->Wait(limit);
    if (!code) return false;
    return TargetIsWindows() ? Stdout().ends_with("done\n") : *code == 0;
  }
  Process& process() { return *process_; }

 private:
  std::string go_;
  int continued_ = 0;
  std::unique_ptr<Process> process_;
};

// Where the template puts a window: centred on the 1024 x 768 screen by the
// X11 build, which leaves the position to the window layer; at the
// template's 0, 0 under Windows.
void ExpectTemplatePlace(const Xvfb::Geometry& g) {
  if (TargetIsWindows()) {
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
  } else {
    EXPECT_NEAR(g.x + g.width / 2, 512, 2);
    EXPECT_NEAR(g.y + g.height / 2, 384, 2);
  }
}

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
  EXPECT_EQ(x.WindowName(*id), "Waiting...");
  ExpectTemplatePlace(x.WindowGeometry(*id));
  Xvfb::Geometry g = x.ClientArea(*id);
  if (TargetIsWindows()) {  // 186 x 60 dialog units of 8-point MS Sans Serif (base units 6 x 13)
    EXPECT_EQ(g.width, 279);
    EXPECT_EQ(g.height, 98);
  }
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
  EXPECT_TRUE(probe.EndedNormally()) << probe.Stdout() << probe.process().Stderr();
}

TEST(ProgressWindow, CaptionFollowsTheLanguage) {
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
    Xvfb::Geometry g = x.ClientArea(*id);
    GreyImage image = ReadGreyArea(x.Screenshot(c.shot), g.x, g.y, g.width, g.height);
    EXPECT_EQ(image.DarkRowRuns(0, 0, g.width, g.height), 1)
        << "a text set while hidden is there when shown";
    probe.Continue();
    EXPECT_TRUE(probe.EndedNormally());
  }
}

// Every status text of a run, 112 to 116, from the string table of the
// user's language, each on the screen while the probe waits.
struct LanguageCase {
  const char* lang;
  const char* caption;
  const char* name;
};

class StatusTexts : public testing::TestWithParam<LanguageCase> {};

TEST_P(StatusTexts, EachShowsInTheUsersLanguage) {
  const LanguageCase& c = GetParam();
  Xvfb x;
  ASSERT_TRUE(x.started());
  std::vector<std::string> steps = {"create", "msgid:112", "show", "pause"};
  for (const char* id : {"113", "114", "115", "116"}) steps.insert(steps.end(), {std::string("msgid:") + id, "pause"});
  steps.push_back("destroy");
  Probe probe(x, c.lang, steps);
  std::optional<std::string> id = x.WaitForWindow(c.caption, 15s);
  ASSERT_TRUE(id) << probe.process().Stderr();
  std::vector<std::vector<unsigned char>> seen;
  for (int status = 112; status <= 116; ++status) {
    SCOPED_TRACE(status);
    ASSERT_TRUE(probe.WaitForLine("paused " + std::to_string(status - 111)));
    Xvfb::Geometry g = x.ClientArea(*id);
    GreyImage image = ReadGreyArea(x.Screenshot("progress_" + std::string(c.name) + "_" + std::to_string(status)),
                                   g.x, g.y, g.width, g.height);
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(image.DarkRowRuns(0, 0, g.width, g.height), 1) << "one line of status";
    for (const auto& before : seen) EXPECT_NE(image.pixels, before) << "a text of its own";
    seen.push_back(image.pixels);
    probe.Continue();
  }
  EXPECT_TRUE(probe.EndedNormally());
  EXPECT_TRUE(x.WaitForNoWindow(c.caption, 2s));
}

INSTANTIATE_TEST_SUITE_P(Languages, StatusTexts,
                         testing::Values(LanguageCase{"it_IT.UTF-8", "Attendere...", "italian"},
                                         LanguageCase{"en_US.UTF-8", "Waiting...", "english"},
                                         LanguageCase{"de_DE.UTF-8", "Warten...", "german"}),
                         [](const auto& info) { return std::string(info.param.name); });

class MessageBoxKeys : public testing::TestWithParam<DismissCase> {};

TEST_P(MessageBoxKeys, BoxOwnedByTheProgressWindowClosesOnKey) {
  Xvfb x;
  ASSERT_TRUE(x.started());
  Probe probe(x, "en_US.UTF-8",
              {"create", "msg:Connection to Internet...", "show", "wait-on",
               // Short lines, so that no box wraps them: Wine's are narrower than FLTK's.
               "box:An error occours during FTP connection.\n  Please check Internet configuration.",
               "pause", "wait-off", "destroy"});
  std::optional<std::string> progress = x.WaitForWindow("Waiting...", 15s);
  ASSERT_TRUE(progress);
  std::optional<std::string> box = x.WaitForWindow("Fendorin", 15s);
  ASSERT_TRUE(box) << probe.process().Stderr();
  EXPECT_EQ(x.WindowName(*box), "Fendorin");
  if (!TargetIsWindows()) {  // (under Windows the system owns message boxes; the Win32 backend's tests check it)
    // Transient for the progress window: its window manager keeps the box above it.
    std::string transient = x.Property(*box, "WM_TRANSIENT_FOR");
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(*progress));
    EXPECT_NE(transient.find(hex), std::string::npos) << transient;
  }

  EXPECT_NEAR(x.WindowGeometry(*box).x + x.WindowGeometry(*box).width / 2, 512, 2) << "centred";
  Xvfb::Geometry g = x.ClientArea(*box);
  // The text beside the icon: two lines, as "\r\n" breaks it.
  const auto text_lines = [&](const GreyImage& i) { return i.DarkRowRuns(60, 0, g.width - 60, g.height / 2); };
  std::string shot;
  GreyImage image = x.AreaOnceReady(std::string("message_box_") + GetParam().name, g,
                                    [&](const GreyImage& i) { return text_lines(i) == 2; }, &shot);
  ASSERT_GT(image.width, 0);
  EXPECT_EQ(text_lines(image), 2);
  EXPECT_FALSE(probe.WaitForLine("box closed 1", 200ms)) << "the box is modal";

  x.Dismiss(*box, GetParam().key);
  ASSERT_TRUE(probe.WaitForLine("box closed 1"));
  EXPECT_TRUE(x.WaitForNoWindow("Fendorin", 2s));
  ASSERT_TRUE(probe.WaitForLine("paused 1"));
  // The uncovered progress window is whole again.
  Xvfb::Geometry pg = x.ClientArea(*progress);
  GreyImage after = ReadGreyArea(x.Screenshot(std::string("message_box_closed_") +
                                              GetParam().name),
                                 pg.x, pg.y, pg.width, pg.height);
  EXPECT_EQ(after.DarkRowRuns(0, 0, pg.width, pg.height), 1);
  probe.Continue();
  EXPECT_TRUE(probe.EndedNormally());
}

INSTANTIATE_TEST_SUITE_P(Keys, MessageBoxKeys,
                         testing::Values(DismissCase{"Return", "enter"}, DismissCase{"Escape", "escape"},
                                         DismissCase{Xvfb::kCloseBox, "close_box"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBoxConsole, WithoutDisplayPrintsCaptionAndText) {
  ProcessOptions options;
  TargetWithoutDisplay(&options);
  options.env_set["LANG"] = "en_US.UTF-8";
  RunResult r = RunProcess(TargetCommand(TargetProgram("window_probe"), {"create", "msg:Connection...", "show",
                                                                         "box:Line one\nLine two", "boxid:110",
                                                                         "msg:Closing...", "destroy"}),
                           options, 30s);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(TargetText(r.err),
            "Waiting...\nConnection...\nFendorin: Line one\nLine two\n"
            "Fendorin: Insert a valid FTP address.\nClosing...\n");
  EXPECT_EQ(TargetText(r.out), "box closed 1\nbox closed 1\ndone\n");
}

}  // namespace
