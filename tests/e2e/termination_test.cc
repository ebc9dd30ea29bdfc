// The real program asked to end while it waits: for the greeting, a reply,
// the data of a download, the log's lock. On Linux by a signal (SIGTERM,
// SIGINT, SIGHUP); for a Windows build by a console control event or the end
// of the session, after which Windows may end the process at any moment.
// Each time the run ends at once as an unexpected failure ends it: exactly
// one completion message, -1; no log line; the game's old copy untouched and
// no new file left beside it; and the program ends by itself with the exit
// code a shell shows for the request (128 + the signal's number), instead of
// being ended by the system.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fault_server.h"
#include "tests/support/files.h"
#include "tests/support/held_file.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"
#include "tests/support/xvfb.h"

namespace {

using namespace std::chrono_literals;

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
  EndRequest request;
};

class Termination : public testing::TestWithParam<WaitCase> {};

TEST_P(Termination, EndsTheRunAtOnceAsAFailure) {
  WaitCase c = GetParam();
  if (!TargetHasEndRequest(c.request)) GTEST_SKIP() << "Windows build only: Linux has no " << NameOf(c.request);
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
  // A run that must have its windows shows them on a display of its own; its
  // status texts then go to no console, and it is asked once it has had time
  // to reach the wait, which lasts until the program's 60-second limits.
  std::optional<Xvfb> x;
  if (TargetEndsThroughWindows(c.request)) {
    x.emplace();
    ASSERT_TRUE(x->started());
    run.display = x->display();
  }

  BackgroundUpdateRun background(run);
  if (x) {
    std::this_thread::sleep_for(5s);
  } else {
    ASSERT_TRUE(AwaitThenSettle([&] { return background.Stderr().find(c.status) != std::string::npos; }))
        << background.Stderr();
  }
  ASSERT_TRUE(background.Running()) << "the run ended before it was asked to";
  const auto asked = std::chrono::steady_clock::now();
  background.AskToEnd(c.request);
  UpdateRunResult r = background.Finish(60s);

  // At once, not after the program's 60-second limits.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 20s);
  ExpectEndedByRequest(r, ExitCodeOf(c.request));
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

// Linux: SIGTERM, SIGHUP, SIGINT; Windows: the end of the session for a
// shut-down, the console closed, Ctrl-C; and two that only Windows has.
INSTANTIATE_TEST_SUITE_P(
    Waits, Termination,
    testing::Values(
        WaitCase{"greeting_terminate", Hang(), "", "Connection to Internet...", EndRequest::kTerminate},
        WaitCase{"listing_hang_up", Hang(), "LIST", "Checking remote directory...", EndRequest::kHangUp},
        WaitCase{"download_data_interrupt", StalledDownload(), "", "Download files...", EndRequest::kInterrupt},
        WaitCase{"listing_break", Hang(), "LIST", "Checking remote directory...", EndRequest::kBreak},
        WaitCase{"download_data_log_off", StalledDownload(), "", "Download files...", EndRequest::kLogOff}),
    [](const auto& info) { return std::string(info.param.name); });

// The line's write waits for the log's lock, which another program holds
// past the end of the download: asked to end, the run stops waiting, and its
// line is never written. The new file is in place by then, whole.
TEST(TerminationDuringTheLogsLock, EndsTheWaitWithoutALine) {
  FaultServerOptions o;
  o.size = kFileSize;
  TestServer server = StartFaultServer(o);
  if (!server.process && server.skip) GTEST_SKIP() << server.reason;
  ASSERT_TRUE(server.process) << server.reason;
  UpdateRun run = FaultRun(server.host);
  run.cwd = MakeTempDir("cwd");
  HeldFile held(run.cwd + "/log.txt");
  ASSERT_EQ(held.error(), "");

  BackgroundUpdateRun background(run);
  ASSERT_TRUE(AwaitThenSettle([&] { return ReadFile(run.local_dir + "_MARCHE.EXE").size() == kFileSize; }));
  ASSERT_TRUE(background.Running()) << "the run ended while the lock was held";
  background.AskToEnd(EndRequest::kInterrupt);
  UpdateRunResult r = background.Finish(20s);

  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, ExitCodeOf(EndRequest::kInterrupt)) << r.report << r.err;
  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0].wparam, kFailed);
  EXPECT_EQ(r.log, "");
  EXPECT_EQ(FolderEntries(run.local_dir), std::set<std::string>{"_MARCHE.EXE"});
}

// A DNS server that takes queries and never answers: UDP port 53 of a
// loopback address of its own.
class SilentDnsServer {
 public:
  SilentDnsServer() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; fd_ >= 0 && attempt < 50 && address_.empty(); ++attempt) {
      const std::string candidate = "127.53." + std::to_string(random() % 250 + 1) + "." +
                                    std::to_string(random() % 250 + 1);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(53);
      inet_pton(AF_INET, candidate.c_str(), &a.sin_addr);
      if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) address_ = candidate;
    }
  }
  ~SilentDnsServer() {
    if (fd_ >= 0) close(fd_);
  }
  const std::string& address() const { return address_; }  // empty: none could be had
  // Whether a query arrives within `limit`.
  bool QueryArrives(std::chrono::milliseconds limit) const {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(limit.count())) == 1;
  }

 private:
  int fd_ = -1;
  std::string address_;
};

// The server's name waits in the resolver: the program is made to ask a DNS
// server of the test's own that never answers, through a private
// /etc/resolv.conf in a mount namespace of its own (the machine's resolver is
// never asked), and the resolver would wait for minutes. Asked to end, the run
// stops waiting at once.
TEST(TerminationDuringNameLookup, EndsTheRunAtOnceAsAFailure) {
  FENDORIN_LINUX_ONLY("the resolver is made slow through a mount namespace, which only a Linux program can be run in");
  if (geteuid() != 0) GTEST_SKIP() << "a private /etc/resolv.conf needs root (mount namespace, port 53)";
  SilentDnsServer dns;
  ASSERT_FALSE(dns.address().empty()) << "no loopback address with a free UDP port 53";
  const std::string etc = MakeTempDir("etc");
  WriteFile(etc + "/resolv.conf", "nameserver " + dns.address() + "\noptions timeout:30 attempts:5\n");
  WriteFile(etc + "/nsswitch.conf", "hosts: files dns\n");

  UpdateRun run = FaultRun("update.invalid");
  run.program = "/usr/bin/unshare";
  run.args = {"--mount", "--propagation", "private", "/bin/sh", "-c",
              "mount --bind \"$1\" /etc/resolv.conf && mount --bind \"$2\" /etc/nsswitch.conf && shift 2 && "
              "exec \"$0\" \"$@\"",
              BinaryDir() + "/Fendorin", etc + "/resolv.conf", etc + "/nsswitch.conf", run.server, run.user,
              run.password, run.remote_path, run.local_dir, run.ref_date, "/w:%HWND%", "/quiet"};
  run.limit = 120s;

  BackgroundUpdateRun background(run);
  ASSERT_TRUE(dns.QueryArrives(30s)) << "the program never asked the DNS server: " << background.Stderr();
  ASSERT_TRUE(background.Running()) << "the run ended before it was asked to";
  const auto asked = std::chrono::steady_clock::now();
  background.AskToEnd(EndRequest::kTerminate);
  UpdateRunResult r = background.Finish(20s);

  EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s) << "the resolver's wait went on";
  ExpectEndedByRequest(r, ExitCodeOf(EndRequest::kTerminate));
  EXPECT_EQ(FolderEntries(run.local_dir), std::set<std::string>{"_MARCHE.EXE"});
}

}  // namespace
