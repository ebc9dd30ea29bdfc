// Replies, listings and downloads without end, against the scripted fake
// server (tests/fake_ftpd.py): neither the client's memory nor what it writes
// to disk may follow their length. The work runs in a forked child, whose peak
// memory and bytes written Linux reports in /proc.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "ftp/ftp_connection.h"
#include "ftp/ftp_file_find.h"
#include "ftp/internet_session.h"
#include "tests/support/files.h"
#include "tests/support/test_servers.h"

namespace {

const InternetOptions kPatient{std::chrono::seconds(10), std::chrono::seconds(10)};

CFtpConnection* Connect(CInternetSession& session, const TestServer& server) {
  return session.GetFtpConnection(server.host.c_str(), "game", "secret", static_cast<INTERNET_PORT>(server.port));
}

// The number after `field` in /proc/self/`file`.
long long ProcValue(const char* file, const char* field) {
  FILE* f = fopen((std::string("/proc/self/") + file).c_str(), "r");
  char line[256];
  long long value = -1;
  while (f && fgets(line, sizeof line, f))
    if (strncmp(line, field, strlen(field)) == 0) value = atoll(line + strlen(field));
  if (f) fclose(f);
  return value;
}

long StatusKiB(const char* field) { return static_cast<long>(ProcValue("status", field)); }
// Bytes the process handed to write() and its kin (files, not sockets).
long long BytesWritten() { return ProcValue("io", "wchar:"); }

struct ChildOutcome {
  int result = -1;             // what `work` returned, -1 if the child failed
  long peak_growth_kib = -1;   // the child's peak resident size above its start
  long long written = -1;      // bytes the child wrote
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
    long long written_before = BytesWritten();
    ChildOutcome out;
    try {
      out.result = work();
    } catch (...) {
      out.result = -2;
    }
    out.peak_growth_kib = StatusKiB("VmHWM:") - start;
    out.written = BytesWritten() - written_before;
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

// A server that announces 1000 bytes and sends 64 MiB must not fill the disk:
// the download stops at the first byte beyond the announced size, before it
// is written, whichever announced it (the listing, or the 150 reply alone,
// which comes while the data floods in).
TEST(Flood, NothingBeyondTheAnnouncedSizeIsWritten) {
  TestServer server = StartFake("flood", {"--size", "1000", "--flood", std::to_string(64 << 20)});
  ASSERT_TRUE(server.process);
  for (bool search_first : {true, false}) {
    const std::string folder = MakeTempDir("flood");
    ChildOutcome out = InChild([&] {
      CInternetSession session;
      session.SetTimeouts(kPatient);
      CFtpConnection* connection = Connect(session, server);
      CFtpFileFind finder(connection);
      if (search_first && !finder.FindNamedFile("_MARCHE.EXE")) return 2;
      return connection->GetFile("_MARCHE.EXE", (folder + "/_MARCHE.EXE").c_str(), FALSE) ? 1 : 0;
    });
    std::printf("flood of 64 MiB for 1000 announced bytes (%s): %lld bytes written\n",
                search_first ? "listed size" : "150 reply alone", out.written);
    EXPECT_EQ(out.result, 0) << "1: downloaded, 2: not listed, -2: threw";
    EXPECT_GE(out.written, 0);
    EXPECT_LE(out.written, 1000);
    EXPECT_TRUE(FolderEntries(folder).empty());
  }
  // The measure itself: a download that succeeds counts its bytes.
  TestServer normal = StartFake("normal", {"--size", "100000"});
  ASSERT_TRUE(normal.process);
  const std::string folder = MakeTempDir("whole");
  ChildOutcome whole = InChild([&] {
    CInternetSession session;
    session.SetTimeouts(kPatient);
    return Connect(session, normal)->GetFile("_MARCHE.EXE", (folder + "/_MARCHE.EXE").c_str(), FALSE) ? 1 : 0;
  });
  EXPECT_EQ(whole.result, 1);
  EXPECT_GE(whole.written, 100000);
}

}  // namespace
