// The client against the scripted fake server (tests/fake_ftpd.py): faults a
// real server will not produce on purpose. Every case checks the result, that
// no exception leaves an operation that promises none, and that a failed
// download leaves the old local file exactly as it was and nothing beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>

#include "ftp/civil_time.h"
#include "ftp/ftp_connection.h"
#include "ftp/ftp_file_find.h"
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

// ------------------------------------------------ strangers on the data port

// A stranger that keeps knocking on the data port while the server never
// connects must not keep the search waiting: the wait's one limit counts
// from the command, and no knock restarts it.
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

// ---------------------------------------------------------------- trickles

// A server that trickles keeps each wait busy without ever finishing it. Each
// wait has one limit in all, so the operation fails within about that limit,
// not after the trickle's 30 s (nor whenever the server likes).
struct TrickleCase {
  const char* scenario;
  bool at_connect;   // the connection fails, else the download
  const char* step;  // the failure's step
  const char* cause; // the start of its cause
};

class Trickle : public ::testing::TestWithParam<TrickleCase> {};

TEST_P(Trickle, EachWaitHasOneLimitInAll) {
  const TrickleCase& c = GetParam();
  TestServer server = StartFake(c.scenario, {"--interval", "0.1", "--trickle-for", "30"});
  ASSERT_TRUE(server.process);
  const InternetOptions limits{std::chrono::seconds(10), std::chrono::milliseconds(700), 1024,
                               std::chrono::milliseconds(700)};
  CInternetSession session;
  session.SetTimeouts(limits);
  std::string folder = MakeTempDir("trickle");
  auto start = std::chrono::steady_clock::now();
  FtpFailure failure;
  if (c.at_connect) {
    try {
      Connect(session, server);
      ADD_FAILURE() << "connected";
    } catch (const CInternetException& e) {
      EXPECT_EQ(e.m_dwError, ERROR_INTERNET_TIMEOUT);
      failure = e.Failure();
    }
  } else {
    CFtpConnection* connection = Connect(session, server);
    EXPECT_FALSE(connection->GetFile("_MARCHE.EXE", (folder + "/_MARCHE.EXE").c_str(), FALSE));
    failure = connection->GetLastFailure();
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: failed after %.2f s: %s: %s\n", c.scenario, seconds, failure.step.c_str(), failure.cause.c_str());
  EXPECT_LT(seconds, 15.0) << "the trickle held the wait";
  EXPECT_EQ(failure.step, c.step);
  EXPECT_EQ(failure.cause.rfind(c.cause, 0), 0u) << failure.cause;
  EXPECT_TRUE(FolderEntries(folder).empty());
}

INSTANTIATE_TEST_SUITE_P(
    FakeServer, Trickle,
    ::testing::Values(TrickleCase{"trickle_greeting", true, "greeting", "timed out after 0.7 s (error 12002)"},
                      TrickleCase{"trickle_reply", true, "PASS", "timed out after 0.7 s (error 12002)"},
                      // 150 again and again, and never a data connection
                      TrickleCase{"repeat_150", false, "RETR _MARCHE.EXE",
                                  "no data connection: timed out after 0.7 s (error 12002)"},
                      TrickleCase{"trickle_data", false, "RETR _MARCHE.EXE",
                                  "fewer than 1024 bytes arrived in 0.7 s"}),
    [](const ::testing::TestParamInfo<TrickleCase>& info) { return std::string(info.param.scenario); });

}  // namespace
