// The client against a real FTP server (pyftpdlib) on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>

#include "ftp/civil_time.h"
#include "ftp/ftp_connection.h"
#include "ftp/ftp_file_find.h"
#include "ftp/internet_session.h"
#include "ftp/socket.h"
#include "tests/support/files.h"
#include "tests/support/test_servers.h"

namespace {

// 1998-12-23 10:00:07 UTC: odd seconds, so a listing's minutes cannot pass for it.
const int64_t kFileTime = UtcSeconds(1998, 12, 23, 10, 0, 7);

// A fixed seed gives the same pseudo-random bytes on every run; since any byte value can occur,
// the content checks that a binary transfer leaves each byte unchanged.
std::string RandomBytes(size_t n) {
  std::mt19937 rng(42);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Sets a file's modification time from seconds since the Unix epoch, converted through the system
// clock to the file clock.
void SetFileTime(const std::string& path, int64_t t) {
  auto when = std::chrono::sys_seconds(std::chrono::seconds(t));
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(when));
}

class RealServer : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempDir("root");
    content_ = RandomBytes(3 * 1024 * 1024 + 17);
    WriteFile(root_ + "/_MARCHE.EXE", content_);
    SetFileTime(root_ + "/_MARCHE.EXE", kFileTime);
    std::filesystem::create_directory(root_ + "/empty");
    std::filesystem::create_directory(root_ + "/data");
    WriteFile(root_ + "/data/inside.txt", "x");
    server_ = StartServer("ftpd.py", {"--host", "127.0.0.2", "--root", root_, "--user", "game", "--password",
                                      "secret", "--anonymous"});
    ASSERT_TRUE(server_.process);
    local_ = MakeTempDir("local");
    // Both time-outs of the session are bounded, so a stuck exchange fails the test instead of
    // hanging it.
    session_.SetTimeouts({std::chrono::seconds(10), std::chrono::seconds(10)});
  }

  // Opens a control connection through the fixture's session; the defaults log in as the named
  // user.
  CFtpConnection* Connect(const char* user = "game", const char* password = "secret") {
    return session_.GetFtpConnection(server_.host.c_str(), user, password, static_cast<INTERNET_PORT>(server_.port));
  }

  std::string root_, local_, content_;
  TestServer server_;
  CInternetSession session_{"Fendorin"};
};

TEST_F(RealServer, TheRunsSequence) {
  CFtpConnection* connection = Connect();
  ASSERT_NE(connection, nullptr);
  CFtpFileFind finder(connection);
  EXPECT_TRUE(finder.FindFile("data", INTERNET_FLAG_RELOAD));
  // A search for the file alone gives one entry. Its time must match to the second, which a
  // listing that shows only minutes could not give.
  ASSERT_TRUE(finder.FindFile("_MARCHE.EXE", INTERNET_FLAG_RELOAD));
  EXPECT_FALSE(finder.FindNextFile()) << "a single entry";
  CTime t;
  ASSERT_TRUE(finder.GetLastWriteTime(t));
  EXPECT_EQ(t.GetTime(), kFileTime) << "exact to the second";
  EXPECT_EQ(finder.GetFileName(), "_MARCHE.EXE");

  std::string local = local_ + "/" + std::string(finder.GetFileName());
  // An older local copy that the download must replace whole; the folder check afterwards also
  // shows that no other file is left beside it.
  WriteFile(local, "the old copy");
  ASSERT_TRUE(connection->GetFile(finder.GetFileName(), local.c_str(), FALSE, FILE_ATTRIBUTE_NORMAL,
                                  FTP_TRANSFER_TYPE_BINARY, 1));
  EXPECT_EQ(ReadFile(local), content_);
  EXPECT_EQ(FolderEntries(local_), std::set<std::string>{"_MARCHE.EXE"});
  finder.Close();
  session_.Close();
  session_.Close();  // idempotent

  // One control connection, types set only on a change, nothing the run does not need.
  std::vector<std::string> commands = LoggedCommands(server_);
  std::vector<std::string> verbs;
  // The verb is the text before the first blank, or the whole command when it has no blank.
  for (const auto& c : commands) verbs.push_back(c.substr(0, c.find(' ')));
  // Listings go in ASCII, the type of a fresh session; the listing gave the
  // size, so no SIZE.
  std::vector<std::string> expected = {"USER", "PASS", "PORT", "LIST", "PORT", "LIST", "MDTM",
                                       "TYPE", "PORT", "RETR", "QUIT"};
  EXPECT_EQ(verbs, expected);
  // Indices 6 and 7 follow the expected verbs: the time is asked for under the found name, and the
  // type switches to binary just before RETR.
  EXPECT_EQ(commands[6], "MDTM _MARCHE.EXE");
  EXPECT_EQ(commands[7], "TYPE I");
}

TEST_F(RealServer, AnonymousLogin) {
  // A null user and password log in anonymously with some non-empty password, as the log checks
  // below show.
  CFtpConnection* connection = Connect(nullptr, nullptr);
  CFtpFileFind finder(connection);
  EXPECT_TRUE(finder.FindFile("_MARCHE.EXE"));
  std::vector<std::string> commands = LoggedCommands(server_);
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands[0], "USER anonymous");
  EXPECT_EQ(commands[1].substr(0, 5), "PASS ");
  EXPECT_GT(commands[1].size(), 5u);
}

TEST_F(RealServer, RefusedLoginIsTheServersReply) {
  std::string text;
  // The refusal comes back as the extended error, with the server's own reply as its text.
  EXPECT_EQ(ConnectError(session_, server_.host.c_str(), "game", "wrong", server_.port, &text),
            ERROR_INTERNET_EXTENDED_ERROR);
  EXPECT_EQ(text, "530 Authentication failed.");
}

TEST_F(RealServer, MissingAndEmptyPathsFindNothingAndTheSessionGoesOn) {
  CFtpConnection* connection = Connect();
  CFtpFileFind finder(connection);
  EXPECT_FALSE(finder.FindFile("no-such-dir"));
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_EQ(finder.GetFileName(), "");
  // A preset value of 5 shows that GetLastWriteTime leaves its argument untouched when nothing was
  // found.
  CTime t(5);
  EXPECT_FALSE(finder.GetLastWriteTime(t));
  EXPECT_EQ(t.GetTime(), 5);
  // An empty folder finds nothing, like a missing one, and so does a path to the file under the
  // wrong folder.
  EXPECT_FALSE(finder.FindFile("empty"));
  EXPECT_FALSE(finder.FindFile("data/_MARCHE.EXE"));
  // A CR LF inside the name must not end the command early; the later finds show that the session
  // still answers.
  EXPECT_FALSE(finder.FindFile("bad\r\nDELE _MARCHE.EXE")) << "no command smuggled in";
  EXPECT_TRUE(finder.FindFile("_MARCHE.EXE"));
  EXPECT_TRUE(finder.FindFile("data"));
  // A null path searches the current folder, which holds several entries.
  ASSERT_TRUE(finder.FindFile(nullptr));
  EXPECT_TRUE(finder.FindNextFile()) << "more entries follow";
}

TEST_F(RealServer, EntryOfAFolderSearch) {
  CFtpFileFind finder(Connect());
  ASSERT_TRUE(finder.FindFile("data"));
  // Moves onto the entry. The return value is ignored because, with a single file in the folder,
  // the call only reports whether more entries follow.
  finder.FindNextFile();
  EXPECT_EQ(finder.GetFileName(), "inside.txt");
  std::vector<std::string> commands = LoggedCommands(server_);
  EXPECT_TRUE(std::none_of(commands.begin(), commands.end(), [](const std::string& c) {
    return c.rfind("MDTM", 0) == 0 || c.rfind("CWD", 0) == 0 || c.rfind("PWD", 0) == 0;
  })) << "no time asked for before it is wanted, directory never changed";
  CTime t;
  EXPECT_TRUE(finder.GetLastWriteTime(t));
  commands = LoggedCommands(server_);
  // The time request names the entry as the searched folder plus its name, so no change of
  // directory is needed.
  EXPECT_EQ(commands.back(), "MDTM data/inside.txt");
}

TEST_F(RealServer, FailedDownloadKeepsTheOldFile) {
  CFtpConnection* connection = Connect();
  std::string local = local_ + "/_MARCHE.EXE";
  WriteFile(local, "the old copy");
  // A failed download, whatever the cause, leaves the old copy as it was and adds no file beside
  // it.
  EXPECT_FALSE(connection->GetFile("missing.exe", local.c_str(), FALSE));
  EXPECT_EQ(ReadFile(local), "the old copy");
  // Not allowed to replace.
  EXPECT_FALSE(connection->GetFile("_MARCHE.EXE", local.c_str(), TRUE));
  EXPECT_EQ(ReadFile(local), "the old copy");
  EXPECT_EQ(FolderEntries(local_), std::set<std::string>{"_MARCHE.EXE"});
  // A missing local folder.
  EXPECT_FALSE(connection->GetFile("_MARCHE.EXE", (local_ + "/no/such/x").c_str(), FALSE));
  // The session is still good.
  EXPECT_TRUE(connection->GetFile("_MARCHE.EXE", local.c_str(), FALSE));
  EXPECT_EQ(ReadFile(local), content_);
}

TEST_F(RealServer, EmptyFileDownloads) {
  WriteFile(root_ + "/empty.bin", "");
  std::string local = local_ + "/empty.bin";
  WriteFile(local, "old");
  // A zero-byte download still replaces the older contents rather than leaving them.
  EXPECT_TRUE(Connect()->GetFile("empty.bin", local.c_str(), FALSE));
  EXPECT_EQ(ReadFile(local), "");
}

TEST(ConnectFailures, CodesInTheLibrarysStyle) {
  CInternetSession session;
  session.SetTimeouts({std::chrono::seconds(5), std::chrono::seconds(5)});
  // A port nobody listens on: take one, learn its number, close it.
  Socket taken = Socket::Listen(SocketAddress::V4({127, 0, 0, 1}, 0));
  int closed_port = taken.LocalAddress().Port();
  taken.Close();

  // The closed port refuses at once and gives the cannot-connect code; empty, null and unknown
  // names fail earlier, at name look-up.
  EXPECT_EQ(ConnectError(session, "127.0.0.1", "u", "p", closed_port), ERROR_INTERNET_CANNOT_CONNECT);
  EXPECT_EQ(ConnectError(session, "", nullptr, nullptr, closed_port), ERROR_INTERNET_NAME_NOT_RESOLVED);
  EXPECT_EQ(ConnectError(session, nullptr, nullptr, nullptr, closed_port), ERROR_INTERNET_NAME_NOT_RESOLVED);
  EXPECT_EQ(ConnectError(session, "no such host", nullptr, nullptr, closed_port), ERROR_INTERNET_NAME_NOT_RESOLVED);
  std::string text;
  ConnectError(session, "127.0.0.1", "u", "p", closed_port, &text);
  // Even without a server reply, the error carries some text.
  EXPECT_FALSE(text.empty());
}

TEST(Ipv6, ActiveModeOverIpv6) {
  std::string root = MakeTempDir("root6");
  WriteFile(root + "/_MARCHE.EXE", "v6 bytes");
  // An anonymous server on the IPv6 loopback; the log must show EPRT with family 2 for the data
  // connection.
  TestServer server = StartServer("ftpd.py", {"--host", "::1", "--root", root, "--anonymous"});
  ASSERT_TRUE(server.process);
  CInternetSession session;
  CFtpConnection* connection = session.GetFtpConnection("::1", nullptr, nullptr, static_cast<INTERNET_PORT>(server.port));
  CFtpFileFind finder(connection);
  EXPECT_TRUE(finder.FindFile("_MARCHE.EXE"));
  std::string local = MakeTempDir("local6") + "/_MARCHE.EXE";
  EXPECT_TRUE(connection->GetFile("_MARCHE.EXE", local.c_str(), FALSE));
  EXPECT_EQ(ReadFile(local), "v6 bytes");
  std::vector<std::string> commands = LoggedCommands(server);
  EXPECT_TRUE(std::any_of(commands.begin(), commands.end(),
                          [](const std::string& c) { return c.rfind("EPRT |2|::1|", 0) == 0; }));
}

}  // namespace
