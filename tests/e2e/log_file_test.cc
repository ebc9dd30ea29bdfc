// log.txt shared and misused: two runs in one working folder, one of them
// held up by a slow server, and a FIFO where the log should be. The real
// program against real servers on loopback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fault_server.h"
#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/update_run.h"

namespace {

using namespace std::chrono_literals;

const std::string kPayload = "MZ the new copy";
const std::string kDownloaded = "Nome file: _MARCHE.EXE; Scaricato alle ";
constexpr size_t kTimeTextSize = 23;  // "14:05:09, il 23/12/1998"

bool IsDownloadedLine(const std::string& line) {
  return line.size() == kDownloaded.size() + kTimeTextSize + 1 && line.rfind(kDownloaded, 0) == 0 &&
         line.back() == ';';
}

// A run whose server takes its time over the listing must not hold up a
// second run in the same folder: the second one ends, line written, while
// the first still waits, and the first's line follows, both whole.
TEST(SharedLog, ASlowRunHoldsUpNoOtherRunsLine) {
  const int list_step = StepOfFirstCommand("LIST");
  if (list_step == kNoFaultServer) GTEST_SKIP() << "no fault server here: port 21 needs root";
  ASSERT_GT(list_step, 0) << "no LIST in a clean run";

  FaultServerOptions slow;
  slow.fault = "slow";
  slow.step = list_step;
  slow.delay = 10;
  slow.log_commands = true;
  TestServer slow_server = StartFaultServer(slow);
  ASSERT_TRUE(slow_server.process) << slow_server.reason;
  FtpServerOptions fast = NamedAccount();
  PutServedFile(fast.root, "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(fast_server, fast);

  const std::string cwd = MakeTempDir("cwd");
  UpdateRun slow_run = DefaultRun(slow_server.host);
  slow_run.remote_path = "pub";
  slow_run.cwd = cwd;
  BackgroundUpdateRun first(slow_run);
  // The first run has opened the log and waits for its listing.
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  auto listing_asked = [&] {
    for (const std::string& c : LoggedCommands(slow_server))
      if (c.rfind("LIST", 0) == 0) return true;
    return false;
  };
  while (!listing_asked() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(listing_asked());

  UpdateRun fast_run = DefaultRun(fast_server->host());
  fast_run.cwd = cwd;
  UpdateRunResult second = RunUpdateProgram(fast_run);
  EXPECT_TRUE(first.Running()) << "the second run waited for the first";
  ASSERT_EQ(second.messages.size(), 1u) << second.report << second.err;
  EXPECT_EQ(second.messages[0].wparam, 1u);
  std::vector<std::string> lines = CrLfLines(second.log);
  ASSERT_EQ(lines.size(), 1u) << second.log;
  EXPECT_TRUE(IsDownloadedLine(lines[0])) << lines[0];

  UpdateRunResult slow_result = first.Finish(60s);
  ASSERT_EQ(slow_result.messages.size(), 1u) << slow_result.report << slow_result.err;
  EXPECT_EQ(slow_result.messages[0].wparam, 1u);
  lines = CrLfLines(slow_result.log);
  ASSERT_EQ(lines.size(), 2u) << slow_result.log;
  for (const std::string& line : lines) EXPECT_TRUE(IsDownloadedLine(line)) << line;
}

// A FIFO named log.txt: opening it to write would wait for a reader for ever.
// The run neither waits nor writes into it: it loses its line and nothing
// else.
TEST(SharedLog, AFifoNamedLogTxtCostsOnlyTheLine) {
  FtpServerOptions o = NamedAccount();
  PutServedFile(o.root, "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, o);
  UpdateRun run = DefaultRun(server->host());
  run.cwd = MakeTempDir("cwd");
  ASSERT_EQ(mkfifo((run.cwd + "/log.txt").c_str(), 0600), 0);
  run.limit = 30s;
  UpdateRunResult r = RunUpdateProgram(run);
  EXPECT_EQ(r.exit_code, 0) << r.report;
  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0].wparam, 1u);
  EXPECT_EQ(ReadFile(run.local_dir + "_MARCHE.EXE"), kPayload);
  struct stat st;
  ASSERT_EQ(lstat((run.cwd + "/log.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
