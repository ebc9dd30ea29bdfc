// The client against the scripted fake server (tests/fake_ftpd.py): faults a
// real server will not produce on purpose. Every case checks the result, that
// no exception leaves an operation that promises none, and that a failed
// download leaves the old local file exactly as it was and nothing beside it.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

#include "ftp/civil_time.h"
#include "ftp/internet_session.h"
#include "tests/support/files.h"
#include "tests/support/test_servers.h"

namespace {

constexpr size_t kFileSize = 1000003;  // odd, so half of it is not a round count
const char kOldCopy[] = "the old copy, which must survive";

// Generous for waits that must succeed, short for the ones that must time out.
const InternetOptions kPatient{std::chrono::seconds(10), std::chrono::seconds(10)};
const InternetOptions kImpatient{std::chrono::seconds(10), std::chrono::milliseconds(700)};

CFtpConnection* Connect(CInternetSession& session, const TestServer& server) {
  return session.GetFtpConnection(server.host.c_str(), "game", "secret", static_cast<INTERNET_PORT>(server.port));
}

// The error of connecting to `server` with the usual account; 0 if it connected.
DWORD ConnectError(CInternetSession& session, const TestServer& server, std::string* text = nullptr) {
  return ConnectError(session, server.host.c_str(), "game", "secret", server.port, text);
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

// ---------------------------------------------------------------- downloads

struct DownloadCase {
  const char* scenario;
  bool search_first;  // list the file before the download, as the update run does
  bool succeeds;
};

class Download : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(Download, ResultAndTheOldFile) {
  const DownloadCase& c = GetParam();
  TestServer server = StartFake(c.scenario, {"--size", std::to_string(kFileSize)});
  ASSERT_TRUE(server.process);
  std::string folder = MakeTempDir("download");
  std::string local = folder + "/_MARCHE.EXE";
  WriteFile(local, kOldCopy);

  CInternetSession session;
  bool stalls = std::string(c.scenario) == "stall_data";
  session.SetTimeouts(stalls ? kImpatient : kPatient);
  BOOL ok = FALSE;
  EXPECT_NO_THROW({
    CFtpConnection* connection = Connect(session, server);
    CFtpFileFind finder(connection);
    if (c.search_first) {
      ASSERT_TRUE(finder.FindFile("_MARCHE.EXE"));
      finder.FindNextFile();
    }
    ok = connection->GetFile("_MARCHE.EXE", local.c_str(), FALSE, FILE_ATTRIBUTE_NORMAL, FTP_TRANSFER_TYPE_BINARY, 1);
    // Whatever happened, a finder on the same connection answers without throwing.
    finder.FindFile("_MARCHE.EXE");
    finder.Close();
    session.Close();
  });
  EXPECT_EQ(ok, c.succeeds ? TRUE : FALSE);
  std::string now = ReadFile(local);
  if (c.succeeds) {
    EXPECT_TRUE(now == Pattern(kFileSize)) << "got " << now.size() << " bytes";
  } else {
    EXPECT_TRUE(now == kOldCopy) << "the old copy became " << now.size() << " bytes";
  }
  EXPECT_EQ(FolderEntries(folder), std::set<std::string>{"_MARCHE.EXE"}) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    FakeServer, Download,
    ::testing::Values(
        DownloadCase{"normal", false, true},
        DownloadCase{"abort426", false, false},             // 426 after half the file
        DownloadCase{"short", false, false},                // SIZE and 150 announce more than comes, then 226
        DownloadCase{"short", true, false},
        DownloadCase{"short_unannounced", true, false},     // only the listing knew the size
        DownloadCase{"drop_control", false, false},         // control connection closed mid-transfer
        DownloadCase{"drop_control", true, false},
        DownloadCase{"stall_data", false, false},           // data neither flows nor ends
        DownloadCase{"third_party", false, true},           // a stranger on the data port is turned away
        DownloadCase{"early_connect", false, true},         // data connection right after PORT
        DownloadCase{"data_before_150", false, true},       // all data before the 1xx reply
        DownloadCase{"login_at_user", true, true},          // 230 to USER already
        DownloadCase{"no_mdtm", true, true},
        DownloadCase{"case_insensitive", true, true}),    // the listing names "_marche.exe"
    [](const ::testing::TestParamInfo<DownloadCase>& info) {
      return std::string(info.param.scenario) + (info.param.search_first ? "_AfterSearch" : "");
    });

// A short transfer that nothing announced cannot be told from a complete one:
// the server's 226 is all there is. This pins down that the client does not
// invent a failure, and that the file it keeps is whatever arrived.
TEST(DownloadWithoutAnySize, TakesTheServersWord) {
  TestServer server = StartFake("short_unannounced", {"--size", std::to_string(kFileSize)});
  ASSERT_TRUE(server.process);
  std::string local = MakeTempDir("download") + "/_MARCHE.EXE";
  CInternetSession session;
  session.SetTimeouts(kPatient);
  EXPECT_TRUE(Connect(session, server)->GetFile("_MARCHE.EXE", local.c_str(), FALSE));
  EXPECT_EQ(ReadFile(local), Pattern(kFileSize / 2));
}

TEST(ThirdParty, ItsBytesNeverReachTheFile) {
  TestServer server = StartFake("third_party", {"--size", "5000"});
  ASSERT_TRUE(server.process);
  std::string local = MakeTempDir("download") + "/_MARCHE.EXE";
  CInternetSession session;
  session.SetTimeouts(kPatient);
  CFtpConnection* connection = Connect(session, server);
  CFtpFileFind finder(connection);
  EXPECT_TRUE(finder.FindFile("_MARCHE.EXE")) << "the listing is not taken from the stranger either";
  finder.FindNextFile();
  EXPECT_EQ(finder.GetFileName(), "_MARCHE.EXE");
  EXPECT_TRUE(connection->GetFile("_MARCHE.EXE", local.c_str(), FALSE));
  EXPECT_EQ(ReadFile(local), Pattern(5000));
}

// ------------------------------------------------------------ connecting

struct ConnectCase {
  const char* scenario;
  DWORD error;       // 0: the login succeeds
  const char* text;  // the exception's text, nullptr: not checked
};

class Connecting : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(Connecting, ErrorAndText) {
  const ConnectCase& c = GetParam();
  TestServer server = StartFake(c.scenario);
  ASSERT_TRUE(server.process);
  CInternetSession session;
  session.SetTimeouts(kImpatient);
  std::string text;
  EXPECT_EQ(ConnectError(session, server, &text), c.error);
  if (c.text) {
    EXPECT_EQ(text, c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FakeServer, Connecting,
    ::testing::Values(ConnectCase{"silent", ERROR_INTERNET_TIMEOUT, nullptr},  // never greets
                      ConnectCase{"refuse_login", ERROR_INTERNET_EXTENDED_ERROR, "530 Login incorrect."},
                      ConnectCase{"login_at_user", 0, nullptr},
                      // the greeting is many lines with other codes inside, ending only at "220 "
                      ConnectCase{"normal", 0, nullptr}),
    [](const ::testing::TestParamInfo<ConnectCase>& info) { return std::string(info.param.scenario); });

// ---------------------------------------------------- endless and huge replies

// A stranger that keeps knocking on the data port while the server never
// connects must not keep the search waiting: the idle time-out counts from
// the server's last word, not from the last knock.
TEST(ThirdParty, KnockingCannotStretchTheWait) {
  TestServer server = StartFake("knocking");
  ASSERT_TRUE(server.process);
  CInternetSession session;
  session.SetTimeouts(kImpatient);
  CFtpFileFind finder(Connect(session, server));
  EXPECT_FALSE(finder.FindFile("_MARCHE.EXE"));
  finder.Close();
  session.Close();
}

TEST(EndlessGreeting, IsAProtocolErrorInBoundedMemory) {
  TestServer server = StartFake("endless_greeting");
  ASSERT_TRUE(server.process);
  ChildOutcome out = InChild([&] {
    CInternetSession session;
    session.SetTimeouts(kPatient);
    return static_cast<int>(ConnectError(session, server));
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

// ------------------------------------------------------------- time sources

struct TimeCase {
  const char* scenario;
  int64_t time;
};

class TimeSource : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeSource, LastWriteTime) {
  TestServer server = StartFake(GetParam().scenario);
  ASSERT_TRUE(server.process);
  CInternetSession session;
  session.SetTimeouts(kPatient);
  CFtpFileFind finder(Connect(session, server));
  ASSERT_TRUE(finder.FindFile("_MARCHE.EXE"));
  finder.FindNextFile();
  CTime t;
  ASSERT_TRUE(finder.GetLastWriteTime(t));
  EXPECT_EQ(t.GetTime(), GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(
    FakeServer, TimeSource,
    ::testing::Values(TimeCase{"normal", UtcSeconds(2026, 12, 11, 15, 33, 47)},     // MDTM
                      TimeCase{"mlst_only", UtcSeconds(2026, 12, 11, 15, 33, 47)},  // MLST where MDTM is unknown
                      // MDTM under the name as listed, "_marche.exe"
                      TimeCase{"case_insensitive", UtcSeconds(2026, 12, 11, 15, 33, 47)},
                      TimeCase{"no_mdtm", UtcSeconds(1998, 12, 23, 0, 0, 0)}),      // the listing's "Dec 23  1998"
    [](const ::testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.scenario); });

}  // namespace
