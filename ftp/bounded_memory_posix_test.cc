// Replies and listings without end, against the scripted fake server
// (tests/fake_ftpd.py): the client's memory must not follow their length. The
// work runs in a forked child, whose peak memory Linux reports in /proc.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "ftp/ftp_file_find.h"
#include "ftp/internet_session.h"
#include "tests/support/test_servers.h"

namespace {

const InternetOptions kPatient{std::chrono::seconds(10), std::chrono::seconds(10)};

CFtpConnection* Connect(CInternetSession& session, const TestServer& server) {
  return session.GetFtpConnection(server.host.c_str(), "game", "secret", static_cast<INTERNET_PORT>(server.port));
}

long StatusKiB(const char* field) {
  FILE* f = fopen("/proc/self/status", "r");
  char line[256];
  long value = -1;
  while (f && fgets(line, sizeof line, f))
    if (strncmp(line, field, strlen(field)) == 0) value = atol(line + strlen(field));
  if (f) fclose(f);
  return value;
}

struct ChildOutcome {
  int result = -1;             // what `work` returned, -1 if the child failed
  long peak_growth_kib = -1;   // the child's peak resident size above its start
};

// Runs `work` in a forked child so that its peak memory is its own: the peak
// is reset at the start (clear_refs 5) and read at the end.
ChildOutcome InChild(const std::function<int()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    FILE* reset = fopen("/proc/self/clear_refs", "w");
    if (reset) {
      fputs("5", reset);
      fclose(reset);
    }
    long start = StatusKiB("VmRSS:");
    ChildOutcome out;
    try {
      out.result = work();
    } catch (...) {
      out.result = -2;
    }
    out.peak_growth_kib = StatusKiB("VmHWM:") - start;
    ssize_t written = write(fds[1], &out, sizeof out);
    _exit(written == sizeof out ? 0 : 1);
  }
  close(fds[1]);
  ChildOutcome out;
  if (read(fds[0], &out, sizeof out) != sizeof out) out = {};
  close(fds[0]);
  int status;
  waitpid(pid, &status, 0);
  return out;
}

// Memory of a listing or a reply must not follow its length: the client needs
// about 1.5 MiB here, while the 200,000-entry listing alone is 14 MiB, so a
// client that kept it would cross the bound. ASan's quarantine keeps freed
// blocks resident, so there only the outcome is checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsMeasurable = false;
#else
constexpr bool kMemoryIsMeasurable = true;
#endif
constexpr long kMaxGrowthKiB = 8 * 1024;

TEST(EndlessGreeting, IsAProtocolErrorInBoundedMemory) {
  TestServer server = StartFake("endless_greeting");
  ASSERT_TRUE(server.process);
  ChildOutcome out = InChild([&] {
    CInternetSession session;
    session.SetTimeouts(kPatient);
    return static_cast<int>(ConnectError(session, server.host.c_str(), "game", "secret", server.port));
  });
  EXPECT_EQ(out.result, static_cast<int>(ERROR_INTERNET_INVALID_SERVER_RESPONSE));
  if (kMemoryIsMeasurable) {
    EXPECT_LT(out.peak_growth_kib, kMaxGrowthKiB);
  }
}

TEST(EndlessListReply, FindsNothingInBoundedMemory) {
  TestServer server = StartFake("endless_list");
  ASSERT_TRUE(server.process);
  ChildOutcome out = InChild([&] {
    CInternetSession session;
    session.SetTimeouts(kPatient);
    CFtpFileFind finder(Connect(session, server));
    return finder.FindFile("_MARCHE.EXE") ? 1 : 0;
  });
  EXPECT_EQ(out.result, 0) << "FALSE, and no exception (-2)";
  if (kMemoryIsMeasurable) {
    EXPECT_LT(out.peak_growth_kib, kMaxGrowthKiB);
  }
}

TEST(HugeListing, FirstEntryInBoundedMemory) {
  TestServer server = StartFake("big_listing", {"--entries", "200000"});
  ASSERT_TRUE(server.process);
  ChildOutcome out = InChild([&] {
    CInternetSession session;
    session.SetTimeouts(kPatient);
    CFtpFileFind finder(Connect(session, server));
    if (!finder.FindFile("big")) return 0;
    if (!finder.FindNextFile()) return 1;  // more entries follow the first
    if (std::string(finder.GetFileName()) != "entry-0000000.dat") return 2;
    CTime t;
    if (!finder.GetLastWriteTime(t)) return 3;
    return 4;
  });
  EXPECT_EQ(out.result, 4) << "0: not found, 1: no more entries, 2: wrong first entry, -2: threw";
  if (kMemoryIsMeasurable) {
    EXPECT_LT(out.peak_growth_kib, kMaxGrowthKiB);
  }
}

}  // namespace
