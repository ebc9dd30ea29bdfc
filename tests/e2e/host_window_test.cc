// Posting between processes: the probe posts as the updater does, hostwnd and
// HostWindow receive as the game does.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_window.h"
#include "platform/post_message.h"
#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/process.h"
#include "tests/support/update_run.h"

namespace {

std::string Tool(const std::string& name) { return BinaryDir() + "/" + name; }

// Formats the handle as uppercase hex of at least four digits, the form the tests below expect for
// %HWND%: a handle of 42 gives "002A".
std::string Hex4(HWND h) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(h));
  return text;
}

// post_probe with XDG_RUNTIME_DIR set to `xdg` (unset when empty).
RunResult Probe(const std::string& xdg, const std::vector<std::string>& args, const std::string& cwd = "") {
  ProcessOptions o;
  o.cwd = cwd;
  // An empty `xdg` removes the variable instead of setting it to an empty value, so the probe runs
  // with no runtime folder at all.
  if (xdg.empty())
    o.env_unset.push_back("XDG_RUNTIME_DIR");
  else
    o.env_set["XDG_RUNTIME_DIR"] = xdg;
  std::vector<std::string> argv = {Tool("post_probe")};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv, o, std::chrono::seconds(30));
}

// hostwnd --raw with a private window folder; its exit code and report.
struct HostRun {
  int exit_code;
  std::string report, out, err;
};
HostRun Hostwnd(const std::vector<std::string>& options, const std::vector<std::string>& command) {
  // The report goes to a file in a folder of its own and is read back after hostwnd exits.
  std::string report = MakeTempDir("report") + "/report";
  ProcessOptions o;
  o.env_set["XDG_RUNTIME_DIR"] = MakeTempDir("xdg");
  // The build folder comes first on PATH, so a command that names post_probe by bare name finds
  // the built tool.
  o.env_set["PATH"] = BinaryDir() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  std::vector<std::string> argv = {Tool("hostwnd"), "--output", report};
  argv.insert(argv.end(), options.begin(), options.end());
  // "--" ends hostwnd's options; everything after it is the command to run.
  argv.push_back("--");
  argv.insert(argv.end(), command.begin(), command.end());
  RunResult r = RunProcess(argv, o, std::chrono::seconds(60));
  // The report is empty when hostwnd wrote no file.
  return {r.exit_code, FileExists(report) ? ReadFile(report) : "", r.out, r.err};
}

std::string FirstWord(const std::string& report, const std::string& kind) {
  // Returns the rest of the line after `kind` and a space: for "WINDOW 002A\nEXIT 0\n" and kind
  // "WINDOW" it gives "002A"; on a last line without a newline, npos makes the count huge and
  // substr takes the rest.
  size_t at = report.find(kind + " ");
  if (at == std::string::npos) return "";
  size_t end = report.find('\n', at);
  return report.substr(at + kind.size() + 1, end - at - kind.size() - 1);
}

TEST(PostMessageAcrossProcesses, DatagramCarriesTheFourWordsLittleEndian) {
  std::string xdg = MakeTempDir("xdg");
  std::string error;
  auto host = HostWindow::Open(xdg + "/hwnd", &error);
  ASSERT_TRUE(host) << error;
  // The probe posts message 1125 with wParam -1 and lParam 0 to the host's handle.
  RunResult r = Probe(xdg, {Hex4(host->handle()), "1125", "-1", "0"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  auto bytes = host->Receive(std::chrono::seconds(5));
  ASSERT_TRUE(bytes);
  HWND h = host->handle();
  // Four 32-bit little-endian words: the handle with its upper two bytes zero, 1125 as 0x0465,
  // wParam -1 as four 0xFF bytes, and lParam 0.
  const std::string expected = {static_cast<char>(h & 0xFF), static_cast<char>(h >> 8), 0, 0,
                                0x65, 0x04, 0, 0, '\xff', '\xff', '\xff', '\xff', 0, 0, 0, 0};
  EXPECT_EQ(*bytes, expected);
}

TEST(PostMessageAcrossProcesses, HandleZeroSendsNothing) {
  std::string xdg = MakeTempDir("xdg");
  std::string folder = xdg + "/hwnd";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  // A socket that a careless poster would reach for handle 0.
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A socket named with eight zero digits, where a poster that turned handle 0 into a name would
  // deliver.
  std::string path = folder + "/00000000";
  path.copy(addr.sun_path, path.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  RunResult r = Probe(xdg, {"0", "1125", "1", "0"});
  EXPECT_EQ(r.exit_code, 1);
  // Handle 0 is refused before any send: the probe exits 1 having posted nothing.
  EXPECT_EQ(r.out, "posted 0 of 1\n");
  char buf[32];
  // With MSG_DONTWAIT an empty socket makes recv fail at once instead of blocking the test.
  EXPECT_LT(recv(fd, buf, sizeof buf, MSG_DONTWAIT), 0) << "handle 0 reached a socket";
  close(fd);
}

// A live host in folder B, and an XDG_RUNTIME_DIR whose "hwnd" folder is
// spoiled one way or another: the post must fail at once and never arrive.
TEST(PostMessageAcrossProcesses, OnlyAPrivateFolderOfTheUserCarriesMessages) {
  enum Spoil { kNone, kMissing, kOpenToGroup, kOpenToOthers, kSymlink, kOtherOwner, kPlainFile };
  struct Case {
    const char* name;
    Spoil spoil;
  } cases[] = {{"intact", kNone},          {"missing", kMissing},     {"group may enter", kOpenToGroup},
               {"others may enter", kOpenToOthers}, {"symlink to a good folder", kSymlink},
               {"owned by someone else", kOtherOwner}, {"a file", kPlainFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.spoil == kOtherOwner && geteuid() != 0) continue;  // chown needs root
    std::string xdg = MakeTempDir("xdg"), elsewhere = MakeTempDir("real");
    std::string folder = xdg + "/hwnd";
    // In the symlink, missing and plain-file cases the live host sits in another folder, so
    // `folder` can be made a link to it, left absent or replaced by a file; the other cases spoil
    // the host's own folder.
    std::string host_folder = c.spoil == kSymlink || c.spoil == kMissing || c.spoil == kPlainFile
                                  ? elsewhere + "/hwnd" : folder;
    std::string error;
    auto host = HostWindow::Open(host_folder, &error);
    ASSERT_TRUE(host) << error;
    int spoiled = 0;
    switch (c.spoil) {
      case kNone:
      case kMissing:
        break;
      case kSymlink:
        spoiled = symlink(host_folder.c_str(), folder.c_str());
        break;
      case kOpenToGroup:
        spoiled = chmod(folder.c_str(), 0770);
        break;
      case kOpenToOthers:
        // Mode 0703 lets others write to and enter the folder while the group still has no access.
        spoiled = chmod(folder.c_str(), 0703);
        break;
      case kOtherOwner:
        spoiled = chown(folder.c_str(), 65534, 65534);
        break;
      case kPlainFile:
        WriteFile(folder, "");
        break;
    }
    // Each spoiling call returns 0 on success; the plain-file case leaves spoiled at 0.
    ASSERT_EQ(spoiled, 0);

    RunResult r = Probe(xdg, {Hex4(host->handle()), "1125", "1", "0"});
    // A spoiled folder waits only 200 ms, since nothing should arrive; the intact one waits up to
    // 5 s for the message.
    bool arrived = host->Receive(std::chrono::milliseconds(c.spoil == kNone ? 5000 : 200)).has_value();
    EXPECT_EQ(arrived, c.spoil == kNone);
    EXPECT_EQ(r.exit_code, c.spoil == kNone ? 0 : 1) << r.out << r.err;
  }
}

TEST(PostMessageAcrossProcesses, RelativeRuntimeDirFallsBackToTmp) {
  // The probe must post here when XDG_RUNTIME_DIR is not absolute: /tmp/hwnd- followed by the
  // effective user id.
  std::string fallback = "/tmp/hwnd-" + std::to_string(geteuid());
  std::string error;
  auto expected = HostWindow::Open(fallback, &error);
  ASSERT_TRUE(expected) << error;
  // The same handle in the folder the relative path would name.
  std::string cwd = MakeTempDir("cwd");
  ASSERT_EQ(mkdir((cwd + "/rel").c_str(), 0700), 0);
  // The decoy takes the same handle, passed as the third argument, in cwd/rel/hwnd, the folder
  // that the relative "rel" names from the probe's working folder.
  auto decoy = HostWindow::Open(cwd + "/rel/hwnd", &error, expected->handle());
  ASSERT_TRUE(decoy) << error;

  RunResult r = Probe("rel", {Hex4(expected->handle()), "1125", "0", "0"}, cwd);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  auto bytes = expected->Receive(std::chrono::seconds(5));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(DecodeMessage(*bytes), (PostedMessage{expected->handle(), 1125, 0, 0}));
  // The decoy must stay empty, which shows that the relative path was not followed.
  EXPECT_FALSE(decoy->Receive(std::chrono::milliseconds(100)));
}

// A host that never reads its full queue holds a poster up only for the
// wait for room, once per message, and each message is then given up: none
// of them is queued behind what the queue held.
TEST(PostMessageAcrossProcesses, AFullQueueHoldsUpThePosterOnlyForTheWait) {
  std::string xdg = MakeTempDir("xdg");
  std::string error;
  auto host = HostWindow::Open(xdg + "/hwnd", &error);  // never read until the end
  ASSERT_TRUE(host) << error;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  host->socket_path().copy(addr.sun_path, host->socket_path().size());
  long long filled = 0;
  // Each filler comes from a fresh socket and is sent with MSG_DONTWAIT, so the loop stops at the
  // first send that finds the host's queue full; `filled` then counts the datagrams queued.
  for (;; ++filled) {
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ssize_t sent = sendto(fd, "filler", 6, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    close(fd);
    if (sent < 0) break;
    // Stops the loop on a system whose queue takes far more datagrams than expected.
    ASSERT_LT(filled, 100000) << "the queue never filled";
  }

  const auto start = std::chrono::steady_clock::now();
  // The fifth argument asks for two posts of the same message.
  RunResult r = Probe(xdg, {Hex4(host->handle()), "1125", "1", "0", "2"});
  const auto took = std::chrono::steady_clock::now() - start;
  // An exit code of -1 is taken here to mean the probe did not finish within its limit, that is,
  // it blocked on the full queue.
  ASSERT_NE(r.exit_code, -1) << "the poster blocked on a full queue";
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_EQ(r.out, "posted 0 of 2\n");
  // Each of the two posts waits kFullQueueWait for room before it is given up; the 100 ms margin
  // tolerates a slightly early end.
  EXPECT_GE(took, 2 * kFullQueueWait - std::chrono::milliseconds(100));
  long long queued = 0;
  // A zero wait drains only what is already queued; every datagram must be a filler, which does
  // not decode as a message.
  while (auto d = host->Receive(std::chrono::milliseconds(0))) {
    EXPECT_FALSE(DecodeMessage(*d)) << "a message given up is not queued";
    ++queued;
  }
  EXPECT_EQ(queued, filled);
}

TEST(Hostwnd, ReportsEachCompletionOutcomeReadably) {
  struct Case {
    const char* wparam;
    const char* line;
  } cases[] = {
      {"1", "WM_UPDATE_DONE (1125) wParam=1 (downloaded) lParam=0\n"},
      {"0", "WM_UPDATE_DONE (1125) wParam=0 (not downloaded) lParam=0\n"},
      {"-1", "WM_UPDATE_DONE (1125) wParam=-1 (update failed) lParam=0\n"},
      {"7", "WM_UPDATE_DONE (1125) wParam=7 (unknown outcome) lParam=0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wparam);
    // hostwnd replaces %HWND% with its window's handle before it runs the command.
    HostRun r = Hostwnd({}, {"post_probe", "%HWND%", "1125", c.wparam, "0"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.report.find("command exited with code 0\n"), std::string::npos) << r.report;
    EXPECT_NE(r.report.find("received 1 message(s)\n"), std::string::npos) << r.report;
    EXPECT_NE(r.report.find(c.line), std::string::npos) << r.report;
  }
  // A message other than 1125 is shown with its number and wParam in decimal and hex, and lParam
  // signed.
  HostRun other = Hostwnd({}, {"post_probe", "%HWND%", "16", "0x20", "-3"});
  EXPECT_NE(other.report.find("message 16 (0x10) wParam=32 (0x20) lParam=-3\n"), std::string::npos) << other.report;
}

TEST(Hostwnd, RawReportListsMessagesInArrivalOrder) {
  HostRun r = Hostwnd({"--raw"}, {"sh", "-c", "post_probe %HWND% 1125 1 0 && post_probe %HWND% 1125 -1 0 && "
                                              "post_probe %HWND% 5 6 -7"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string h = FirstWord(r.report, "WINDOW");
  ASSERT_EQ(h.size(), 4u) << r.report;
  // EXIT comes before the messages; wParam -1 is listed unsigned as 4294967295, while lParam -7
  // keeps its sign.
  EXPECT_EQ(r.report, "WINDOW " + h + "\nEXIT 0\nMSG " + h + " 1125 1 0\nMSG " + h + " 1125 4294967295 0\nMSG " +
                          h + " 5 6 -7\n");
}

TEST(Hostwnd, SubstitutesTheHandleAndPassesTheExitStatusOn) {
  HostRun r = Hostwnd({"--raw"}, {"sh", "-c", "echo \"x/w:%HWND% %HWND%\"; exit 7"});
  EXPECT_EQ(r.exit_code, 7);
  std::string h = FirstWord(r.report, "WINDOW");
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h.find_first_not_of("0123456789ABCDEF"), std::string::npos) << h;
  // Both occurrences are replaced, including one joined to other text, as in "x/w:%HWND%".
  EXPECT_EQ(r.out, "x/w:" + h + " " + h + "\n");
  EXPECT_NE(r.report.find("EXIT 7\n"), std::string::npos);

  HostRun killed = Hostwnd({"--raw"}, {"sh", "-c", "kill -9 $$"});
  // A command killed by signal 9 ends hostwnd with 128 + 9 = 137 and a SIGNAL line.
  EXPECT_EQ(killed.exit_code, 128 + 9);
  EXPECT_NE(killed.report.find("SIGNAL 9\n"), std::string::npos) << killed.report;

  HostRun missing = Hostwnd({"--raw"}, {"/nonexistent/program"});
  // 127 is the code for a command that could not be started.
  EXPECT_EQ(missing.exit_code, 127);
}

TEST(Hostwnd, ExpectOneFailsUnlessExactlyOneMessageCame) {
  struct Case {
    const char* script;
    int exit_code;
  } cases[] = {
      {"true", 123},
      {"post_probe %HWND% 1125 1 0", 0},
      {"post_probe %HWND% 1125 1 0; post_probe %HWND% 1125 1 0", 123},
      {"post_probe %HWND% 1125 1 0; exit 4", 4},  // the command's own failure comes first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Exactly one message gives 0 and none or two give 123, but a command that exits non-zero
    // passes on its own code even when one message came.
    EXPECT_EQ(Hostwnd({"--expect-one"}, {"sh", "-c", c.script}).exit_code, c.exit_code);
  }
}

TEST(Hostwnd, TimeoutKillsTheCommand) {
  auto start = std::chrono::steady_clock::now();
  // sleep 30 outlasts the 0.5 s timeout, so hostwnd must end with 124 and a TIMEOUT line.
  HostRun r = Hostwnd({"--raw", "--timeout", "0.5"}, {"sleep", "30"});
  EXPECT_EQ(r.exit_code, 124);
  EXPECT_NE(r.report.find("TIMEOUT\n"), std::string::npos) << r.report;
  // 20 s is well short of the command's 30 s, so the command was killed rather than waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(Hostwnd, RemovesItsWindowAtTheEnd) {
  std::string xdg = MakeTempDir("xdg");
  ProcessOptions o;
  o.env_set["XDG_RUNTIME_DIR"] = xdg;
  RunResult r = RunProcess({Tool("hostwnd"), "--", "true"}, o, std::chrono::seconds(30));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  struct stat st;
  // lstat is used so that a symlink in place of the folder shows its own mode and fails the check
  // below.
  ASSERT_EQ(lstat((xdg + "/hwnd").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The folder stays and keeps mode 0700, but hostwnd's socket is gone from it.
  EXPECT_TRUE(std::filesystem::is_empty(xdg + "/hwnd"));
}

TEST(Hostwnd, RefusesAFolderOpenToOthers) {
  std::string xdg = MakeTempDir("xdg");
  ASSERT_EQ(mkdir((xdg + "/hwnd").c_str(), 0755), 0);
  // chmod after mkdir, since the umask may strip bits from the mode that mkdir was given.
  ASSERT_EQ(chmod((xdg + "/hwnd").c_str(), 0755), 0);
  ProcessOptions o;
  o.env_set["XDG_RUNTIME_DIR"] = xdg;
  RunResult r = RunProcess({Tool("hostwnd"), "--", "true"}, o, std::chrono::seconds(30));
  // hostwnd refuses with 125 and names the folder it rejected.
  EXPECT_EQ(r.exit_code, 125);
  EXPECT_NE(r.err.find(xdg + "/hwnd"), std::string::npos) << r.err;
}

TEST(UpdateRunHelper, CommandLineHasThePartsThenTheOptions) {
  UpdateRun run;
  run.server = "127.0.0.2";
  run.user = "";
  run.password = "";
  run.remote_path = "/pub";
  run.local_dir = "/tmp/x/";
  run.ref_date = "15/07/1998";
  run.options = {"/anonymous"};
  // The six parts come first, with the empty user and password kept as empty arguments, then
  // /w:%HWND% and /quiet, then run.options.
  EXPECT_EQ(UpdateArguments(run), (std::vector<std::string>{"127.0.0.2", "", "", "/pub", "/tmp/x/", "15/07/1998",
                                                            "/w:%HWND%", "/quiet", "/anonymous"}));
}

TEST(UpdateRunHelper, CollectsWhatTheProgramPosts) {
  // Any program stands in for the updater here; the plumbing is what counts.
  UpdateRun run;
  run.program = Tool("post_probe");
  run.args = std::vector<std::string>{"%HWND%", "1125", "-1", "0"};
  UpdateRunResult r = RunUpdateProgram(run);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "posted 1 of 1\n");
  // RunUpdateProgram hosts a window with a nonzero handle and collects what is posted to it.
  ASSERT_NE(r.host_window, 0u) << r.report;
  // wParam -1 arrives as 0xFFFFFFFF, and the message names the host's own window.
  EXPECT_EQ(r.messages, (std::vector<ReceivedMessage>{{r.host_window, 1125, 0xFFFFFFFF, 0}}));
  // post_probe writes no log.txt, so the log is empty.
  EXPECT_EQ(r.log, "");
  EXPECT_TRUE(std::filesystem::is_directory(r.cwd));
}

TEST(UpdateRunHelper, RunsTheRealProgramAgainstTheFixtureServer) {
  FENDORIN_START_FTP_SERVER(server, NamedAccount());
  PutServedFile(server->root(), "_MARCHE.EXE", "MZ new", 946684800);  // 1 January 2000
  UpdateRun run = DefaultRun(server->host());
  run.ref_date = "15/07/1998";
  // An empty local folder makes the program save into its working folder, which is r.cwd.
  run.local_dir = "";  // the working folder
  UpdateRunResult r = RunUpdateProgram(run);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.messages, (std::vector<ReceivedMessage>{{r.host_window, 1125, 1, 0}})) << r.report << r.err;
  EXPECT_EQ(ReadFile(r.cwd + "/_MARCHE.EXE"), "MZ new");
  // rfind from position 0 returns 0 only when the log starts with the download line.
  EXPECT_EQ(r.log.rfind("Nome file: _MARCHE.EXE; Scaricato alle ", 0), 0u) << r.log;
}

TEST(FtpServerFixture, ServesTheRootToTheAccountOnPort21) {
  FtpServerOptions options;
  options.user = "demo";
  options.password = "secret";
  options.log_commands = true;
  FENDORIN_START_FTP_SERVER(server, options);
  PutServedFile(server->root(), "_MARCHE.EXE", "MZ payload", 914407200);
  // --ftp-port makes curl use active mode, which the command check below requires.
  RunResult r = RunProcess({"curl", "-sS", "--max-time", "20", "--ftp-port", "127.0.0.1",
                            "ftp://demo:secret@" + server->host() + "/_MARCHE.EXE"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "MZ payload");
  std::vector<std::string> commands = server->Commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "USER demo"), commands.end());
  EXPECT_NE(std::find_if(commands.begin(), commands.end(), [](auto& c) { return c.rfind("PORT ", 0) == 0 || c.rfind("EPRT ", 0) == 0; }),
            commands.end())
      << "the fixture serves active mode: " << testing::PrintToString(commands);
  RunResult anonymous = RunProcess({"curl", "-sS", "--max-time", "20", "ftp://" + server->host() + "/"});
  // Without options.anonymous, a login with no account is refused.
  EXPECT_NE(anonymous.exit_code, 0) << "no anonymous login unless asked for";
}

TEST(FtpServerFixture, ParallelServersGetAddressesOfTheirOwn) {
  FtpServerOptions options;
  options.anonymous = true;
  FENDORIN_START_FTP_SERVER(first, options);
  FENDORIN_START_FTP_SERVER(second, options);
  // Two servers started together get different addresses, and each serves only its own root.
  EXPECT_NE(first->host(), second->host());
  PutServedFile(second->root(), "b.txt", "second", 0);
  RunResult r = RunProcess({"curl", "-sS", "--max-time", "20", "ftp://" + second->host() + "/b.txt"});
  EXPECT_EQ(r.out, "second") << r.err;
}

}  // namespace
