// The real program asked to end (SIGTERM, SIGINT, SIGHUP) while it waits:
// for the greeting, a reply, the data of a download, the log's lock. Each
// time the run ends at once as an unexpected failure ends it: exactly one
// completion message, -1; no log line; the game's old copy untouched and no
// new file left beside it; and the program exits with 128 + the signal's
// number instead of being killed by it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fault_server.h"
#include "tests/support/files.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kUpdateDone = 1125;
constexpr uint32_t kFailed = 0xFFFFFFFF;
constexpr int kFileSize = 100000;
const std::string kOldCopy = "the copy of _MARCHE.EXE the game has now";

// A run against the fault server on `host`, from its one folder, into a
// fresh game folder that holds the old copy.
UpdateRun FaultRun(const std::string& host) {
  UpdateRun run = DefaultRun(host);
  run.remote_path = "pub";
  run.ref_date = "01/01/1990";  // the served file is always newer
  WriteFile(run.local_dir + "_MARCHE.EXE", kOldCopy);
  return run;
}

// Waits (up to 30 s) until `ready` holds, then a little longer so that the
// program is inside the wait that follows.
template <typename Ready>
bool AwaitThenSettle(Ready ready) {
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(20ms);
  }
  std::this_thread::sleep_for(300ms);
  return true;
}

struct WaitCase {
  const char* name;
  FaultServerOptions server;  // step: the verb's step is filled in below
  const char* verb;           // "" for the greeting
  const char* status;         // the status text shown before the wait
  int signal;
};

class Termination : public testing::TestWithParam<WaitCase> {};

TEST_P(Termination, EndsTheRunAtOnceAsAFailure) {
  FENDORIN_LINUX_ONLY("the Windows build hooks no termination requests yet");
  WaitCase c = GetParam();
  if (c.verb[0] != '\0') {
    c.server.step = StepOfFirstCommand(c.verb);
    if (c.server.step == kNoFaultServer) GTEST_SKIP() << "no fault server here: port 21 needs root";
    ASSERT_GT(c.server.step, 0) << "no " << c.verb << " in a clean run";
  }
  TestServer server = StartFaultServer(c.server);
  if (!server.process && server.skip) GTEST_SKIP() << server.reason;
  ASSERT_TRUE(server.process) << server.reason;
  UpdateRun run = FaultRun(server.host);
  run.limit = 120s;

  BackgroundUpdateRun background(run);
  ASSERT_TRUE(AwaitThenSettle([&] { return background.Stderr().find(c.status) != std::string::npos; }))
      << background.Stderr();
  ASSERT_TRUE(background.Running()) << "the run ended before it was asked to";
  const auto asked = std::chrono::steady_clock::now();
  background.Signal(c.signal);
  UpdateRunResult r = background.Finish(60s);

  // At once, not after the program's 60-second limits.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 20s);
  EXPECT_EQ(r.signal, 0) << "killed by the signal instead of ending";
  EXPECT_EQ(r.exit_code, 128 + c.signal) << r.report << r.err;
  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0], (ReceivedMessage{r.host_window, kUpdateDone, kFailed, 0}));
  EXPECT_EQ(r.log, "") << "no line for an ending by request";
  EXPECT_EQ(DiagnosticLines(r.err), std::vector<std::string>{"Fendorin: failed: update run: asked to end by the system"})
      << r.err;
  EXPECT_EQ(ReadFile(run.local_dir + "_MARCHE.EXE"), kOldCopy);
  EXPECT_EQ(FolderEntries(run.local_dir), std::set<std::string>{"_MARCHE.EXE"});
}

FaultServerOptions Hang() {
  FaultServerOptions o;
  o.fault = "hang";
  o.step = 0;
  return o;
}

FaultServerOptions StalledDownload() {
  FaultServerOptions o;
  o.size = kFileSize;
  o.cut = kFileSize / 2;  // half the file arrives, then nothing
  o.cut_end = "stall";
  return o;
}

INSTANTIATE_TEST_SUITE_P(
    Waits, Termination,
    testing::Values(WaitCase{"greeting_sigterm", Hang(), "", "Connection to Internet...", SIGTERM},
                    WaitCase{"listing_sighup", Hang(), "LIST", "Checking remote directory...", SIGHUP},
                    WaitCase{"download_data_sigint", StalledDownload(), "", "Download files...", SIGINT}),
    [](const auto& info) { return std::string(info.param.name); });

// The line's write waits for the log's lock, which another program holds
// past the end of the download: asked to end, the run stops waiting, and its
// line is never written. The new file is in place by then, whole.
TEST(TerminationDuringTheLogsLock, EndsTheWaitWithoutALine) {
  FENDORIN_LINUX_ONLY("the Windows build hooks no termination requests yet");
  FaultServerOptions o;
  o.size = kFileSize;
  TestServer server = StartFaultServer(o);
  if (!server.process && server.skip) GTEST_SKIP() << server.reason;
  ASSERT_TRUE(server.process) << server.reason;
  UpdateRun run = FaultRun(server.host);
  run.cwd = MakeTempDir("cwd");
  const int held = open((run.cwd + "/log.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  BackgroundUpdateRun background(run);
  ASSERT_TRUE(AwaitThenSettle([&] { return ReadFile(run.local_dir + "_MARCHE.EXE").size() == kFileSize; }));
  ASSERT_TRUE(background.Running()) << "the run ended while the lock was held";
  background.Signal(SIGTERM);
  UpdateRunResult r = background.Finish(20s);
  close(held);

  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.report << r.err;
  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0].wparam, kFailed);
  EXPECT_EQ(r.log, "");
  EXPECT_EQ(FolderEntries(run.local_dir), std::set<std::string>{"_MARCHE.EXE"});
}

}  // namespace
