// The update run with a display, under Xvfb (no window manager; for a Windows
// build, Wine's virtual desktop): the real program through hostwnd, its
// progress window and its message box as the user sees them. Screenshots go
// to the artefacts folder of the build under test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"
#include "tests/support/xvfb.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kUpdateDone = 1125;
constexpr uint32_t kFailed = 0xFFFFFFFF;

// In English, as DefaultRun.
UpdateRun RunOnDisplay(const Xvfb& x, const std::string& server) {
  UpdateRun run = DefaultRun(server);
  run.display = x.display();
  return run;
}

struct FailureCase {
  const char* name;
  bool refused_login;  // else nothing listens at the address
  // Lines of the exception's text in the box: Wine wraps the text about a
  // server nobody answers at (string 109, which would stand in for a missing
  // text, has more lines of its own).
  int lines, lines_under_wine;
};

class FailedConnectionWindows : public testing::TestWithParam<FailureCase> {};

// The box reports the exception while the progress window is still up; the
// run waits for it, and only closing it lets the run end with -1.
TEST_P(FailedConnectionWindows, BoxBlocksTheRunUntilEnterThenOneFailureMessage) {
  const FailureCase& c = GetParam();
  Xvfb x;
  ASSERT_TRUE(x.started());
  std::unique_ptr<FtpServer> server;
  std::string address;
  if (c.refused_login) {
    FtpServerOptions o = NamedAccount();
    o.password = "other";  // not the one the run logs in with
    FtpServerStart start = FtpServer::Start(o);
    if (!start.server && start.skip) GTEST_SKIP() << start.reason;
    ASSERT_TRUE(start.server) << start.reason;
    server = std::move(start.server);
    address = server->host();
  } else {
    address = AddressWithNothingListening();
    ASSERT_FALSE(address.empty());
  }

  BackgroundUpdateRun run(RunOnDisplay(x, address));
  std::optional<std::string> progress = x.WaitForWindow("Waiting...", 15s);
  ASSERT_TRUE(progress) << "no progress window";
  std::optional<std::string> box = x.WaitForWindow("Fendorin", 15s);
  ASSERT_TRUE(box) << "no message box";
  EXPECT_EQ(x.WindowName(*box), "Fendorin");

  // The progress window owns the box (a window manager keeps the box above
  // it; the system does under Windows, whose backend's tests check it); the
  // box is centred on the screen.
  if (!TargetIsWindows()) {
    char owner[32];
    std::snprintf(owner, sizeof owner, "0x%lx", std::stoul(*progress));
    EXPECT_NE(x.Property(*box, "WM_TRANSIENT_FOR").find(owner), std::string::npos);
  }
  Xvfb::Geometry bw = x.WindowGeometry(*box);
  EXPECT_NEAR(bw.x + bw.width / 2, 512, 2);
  EXPECT_NEAR(bw.y + bw.height / 2, 384, 2);
  // The exception's text beside the icon.
  Xvfb::Geometry bg = x.ClientArea(*box);
  const int lines = TargetIsWindows() ? c.lines_under_wine : c.lines;
  const auto text_lines = [&](const GreyImage& i) { return i.DarkRowRuns(60, 0, bg.width - 60, bg.height / 2); };
  std::string shot;
  GreyImage image = x.AreaOnceReady(std::string("update_run_box_") + c.name, bg,
                                    [&](const GreyImage& i) { return text_lines(i) == lines; }, &shot);
  ASSERT_GT(image.width, 0);
  EXPECT_EQ(text_lines(image), lines);

  // Nothing moves on while the box is open: the program is still running,
  // its progress window still up.
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(run.Running()) << "the run went on behind the box";
  EXPECT_TRUE(x.WaitForWindow("Waiting...", 0ms));
  EXPECT_TRUE(x.WaitForWindow("Fendorin", 0ms));

  x.Key("Return");
  UpdateRunResult r = run.Finish(30s);
  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0], (ReceivedMessage{r.host_window, kUpdateDone, kFailed, 0}));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(FileExists(r.cwd + "/log.txt"));
  EXPECT_TRUE(x.WaitForNoWindow("Waiting...", 2s));
  EXPECT_TRUE(x.WaitForNoWindow("Fendorin", 2s));
}

INSTANTIATE_TEST_SUITE_P(Ways, FailedConnectionWindows,
                         testing::Values(FailureCase{"nothing_listens", false, 1, 2},
                                         FailureCase{"refused_login", true, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a slow server every phase of a whole run stays on the screen long
// enough to be seen: the status line changes as the run goes on. (Each
// status text in each language: ProgressWindow's StatusTexts.)
TEST(SuccessfulRunWindows, StatusLineFollowsThePhases) {
  Xvfb x;
  ASSERT_TRUE(x.started());
  FtpServerOptions o = NamedAccount();
  o.reply_delay_ms = 700;
  PutServedFile(o.root, "_MARCHE.EXE", "MZ new copy", 2000000000);
  FENDORIN_START_FTP_SERVER(server, o);

  BackgroundUpdateRun run(RunOnDisplay(x, server->host()));
  std::optional<std::string> progress = x.WaitForWindow("Waiting...", 15s);
  ASSERT_TRUE(progress);
  Xvfb::Geometry g = x.ClientArea(*progress);

  // Screenshots until the run ends; a sample is kept when the window shows a
  // status that differs from the one before.
  const std::string dir = TargetArtifactDir(), prefix = dir + "/update_run_status_";
  std::vector<std::string> kept;
  std::vector<unsigned char> previous;
  for (int k = 1; k <= 20; ++k) std::remove((prefix + std::to_string(k) + ".png").c_str());  // an earlier run's
  const std::string sample_name = "update_run_sample";
  for (int i = 0; run.Running() && i < 400; ++i) {
    std::string shot = x.Screenshot(sample_name);
    GreyImage image = ReadGreyArea(shot, g.x, g.y, g.width, g.height);
    // Only a sample of the window itself (light grey), not of the bare screen after it.
    bool window = image.width > 0 && image.DarkPixels(0, 0, g.width, g.height, 128) < g.width * g.height / 4;
    bool status = window && image.DarkPixels(0, 0, g.width, g.height) > 0;
    if (status && image.pixels != previous) {
      previous = image.pixels;
      kept.push_back(prefix + std::to_string(kept.size() + 1) + ".png");
      std::rename(shot.c_str(), kept.back().c_str());
    }
  }
  std::remove((dir + "/" + sample_name + ".png").c_str());
  UpdateRunResult r = run.Finish(60s);
  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0].wparam, 1u);
  // Connecting, checking, downloading and closing each hold the screen for
  // at least one reply of the server.
  EXPECT_GE(kept.size(), 3u) << "distinct status lines seen";
  for (const std::string& k : kept) std::printf("status screenshot: %s\n", k.c_str());
  EXPECT_TRUE(x.WaitForNoWindow("Waiting...", 2s));
}

}  // namespace
