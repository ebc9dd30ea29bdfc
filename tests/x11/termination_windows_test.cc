// The real program asked to end while a modal loop runs under Xvfb (the
// message box of a failed connection, the information dialog), while it waits
// for its window to appear, and while it waits for an X server to answer.
// The wait ends at once, every window goes, the run's one message says it
// failed, and the program ends by itself with the request's exit code (128 +
// the signal's number on Linux) instead of being killed. A Windows build is
// asked as Windows asks: the console closed, or the end of the session.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/loopback_server.h"
#include "tests/support/process.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"
#include "tests/support/xvfb.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kUpdateDone = 1125;
constexpr uint32_t kFailed = 0xFFFFFFFF;

class TerminationWindowsBox : public testing::TestWithParam<EndRequest> {};

TEST_P(TerminationWindowsBox, AMessageBoxClosesAndTheRunEndsAsAFailure) {
  Xvfb x;
  ASSERT_TRUE(x.started());
  FtpServerOptions o = NamedAccount();
  o.password = "other";  // not the one the run logs in with: the box reports the refusal
  FENDORIN_START_FTP_SERVER(server, o);
  UpdateRun run = DefaultRun(server->host());
  run.display = x.display();

  BackgroundUpdateRun background(run);
  ASSERT_TRUE(x.WaitForWindow("Waiting...", 15s)) << "no progress window";
  ASSERT_TRUE(x.WaitForWindow("Fendorin", 15s)) << "no message box";
  const auto asked = std::chrono::steady_clock::now();
  background.AskToEnd(GetParam());
  UpdateRunResult r = background.Finish(30s);

  EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
  EXPECT_EQ(r.signal, 0) << "killed by the signal instead of ending";
  EXPECT_EQ(r.exit_code, ExitCodeOf(GetParam())) << r.report << r.err;
  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0], (ReceivedMessage{r.host_window, kUpdateDone, kFailed, 0}));
  EXPECT_FALSE(FileExists(r.cwd + "/log.txt"));
  EXPECT_TRUE(x.WaitForNoWindow("Fendorin", 2s));
  EXPECT_TRUE(x.WaitForNoWindow("Waiting...", 2s));
}

INSTANTIATE_TEST_SUITE_P(Requests, TerminationWindowsBox, testing::Values(EndRequest::kHangUp, EndRequest::kTerminate),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

TEST(TerminationWindows, TheInformationDialogJustCloses) {
  Xvfb x;
  ASSERT_TRUE(x.started());
  UpdateRun info;  // no arguments: the information dialog
  info.args = std::vector<std::string>{};
  info.display = x.display();
  BackgroundUpdateRun background(info);
  const char* const caption = "Aggiornamento da Internet";
  ASSERT_TRUE(x.WaitForWindow(caption, 15s)) << "no information dialog";
  background.AskToEnd(EndRequest::kTerminate);
  UpdateRunResult r = background.Finish(30s);

  EXPECT_EQ(r.signal, 0) << "killed by the signal instead of ending";
  EXPECT_EQ(r.exit_code, ExitCodeOf(EndRequest::kTerminate)) << r.report << r.err;
  EXPECT_TRUE(r.messages.empty()) << r.report;
  EXPECT_TRUE(x.WaitForNoWindow(caption, 2s));
}

// A window manager that holds every window back: showing the progress window
// waits up to 3 s for it to appear. Asked to end meanwhile, the run stops
// waiting at once.
TEST(TerminationWindows, AWindowHeldBackStopsWaitingAtOnce) {
  FENDORIN_LINUX_ONLY("the X11 build's waits for its display and its windows");
  Xvfb x;
  ASSERT_TRUE(x.started());
  Process withhold({BinaryDir() + "/withhold_maps"}, x.Options());
  const auto says = [&withhold](const std::string& what) {
    const auto give_up = std::chrono::steady_clock::now() + 15s;
    while (withhold.Stdout().find(what) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up || !withhold.Running()) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  };
  ASSERT_TRUE(says("ready\n")) << withhold.Stderr();
  UpdateRun run = DefaultRun(AddressWithNothingListening());  // the run ends before it connects
  run.display = x.display();

  BackgroundUpdateRun background(run);
  ASSERT_TRUE(says("map ")) << "the progress window was never shown: " << background.Stderr();
  const auto asked = std::chrono::steady_clock::now();
  background.Signal(SIGTERM);
  UpdateRunResult r = background.Finish(30s);

  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1500ms) << "the 3-second wait for the window went on";
  ExpectEndedByRequest(r, 128 + SIGTERM);
}

// An X server that takes the connection and never answers: the program waits
// up to 10 s for it before it takes the console instead. Asked to end
// meanwhile, it stops waiting at once, and the run still tells its host.
TEST(TerminationWindows, ADisplayThatNeverAnswersIsGivenUpAtOnce) {
  FENDORIN_LINUX_ONLY("the X11 build's waits for its display and its windows");
  SilentDisplay silent;
  ASSERT_FALSE(silent.display().empty());
  UpdateRun run = DefaultRun(AddressWithNothingListening());
  run.display = silent.display();

  BackgroundUpdateRun background(run);
  ASSERT_TRUE(silent.ConnectionArrives(15s)) << "the program never opened the display: " << background.Stderr();
  const auto asked = std::chrono::steady_clock::now();
  background.Signal(SIGINT);
  UpdateRunResult r = background.Finish(30s);

  EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s) << "the 10-second wait for the display went on";
  ExpectEndedByRequest(r, 128 + SIGINT);
}

}  // namespace
