// The real program against servers that misbehave on purpose
// (tests/fake_ftpd.py on port 21): a listing that names other files, and
// replies or data trickled so as to hold the run. Each run still ends with
// one message, the game's files untouched unless the whole new _MARCHE.EXE
// replaces the old one, and a diagnostic line that says why.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/support/fault_server.h"
#include "tests/support/files.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"

namespace {

constexpr uint32_t kUpdateDone = 1125;
constexpr uint32_t kFailed = 0xFFFFFFFF;
const std::string kOldCopy = "the copy of _MARCHE.EXE the game has now";
const std::string kSave = "the player's saved game";
const std::string kOldLog = "an older line\r\n";

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i & 0xFF);
  return s;
}

// ---------------------------------------------- the server names the file

struct ListingCase {
  const char* name;
  const char* names;       // what the server lists for any LIST, as --names takes them
  uint32_t wparam;
  const char* log_prefix;  // the log line after the old one, up to the time
  const char* retrieved;   // the RETR argument, nullptr: no RETR
};

class ServerNamesTheFile : public testing::TestWithParam<ListingCase> {};

// The game's folder is both the working folder (log.txt) and the local
// folder, as a host usually starts the program. Whatever the listing names,
// only _MARCHE.EXE may change there.
TEST_P(ServerNamesTheFile, OnlyTheHostsFileIsWritten) {
  const ListingCase& c = GetParam();
  TestServer server = StartFakeServer("names", {"--names", c.names, "--size", "5000"});
  if (!server.process && server.skip) GTEST_SKIP() << server.reason;
  ASSERT_TRUE(server.process) << server.reason;
  const std::string game = MakeTempDir("game");
  WriteFile(game + "/_MARCHE.EXE", kOldCopy);
  WriteFile(game + "/savegame.dat", kSave);
  WriteFile(game + "/log.txt", kOldLog);

  UpdateRun run = DefaultRun(server.host);
  run.cwd = game;
  run.local_dir = game + "/";
  run.ref_date = "01/01/1990";
  UpdateRunResult r = RunUpdateProgram(run);

  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0].message, kUpdateDone);
  EXPECT_EQ(r.messages[0].wparam, c.wparam) << r.err;
  ASSERT_EQ(r.log.rfind(kOldLog, 0), 0u) << r.log;
  const std::string line = r.log.substr(kOldLog.size());
  EXPECT_EQ(line.rfind(c.log_prefix, 0), 0u) << line;
  EXPECT_EQ(line.find("\r\n"), line.size() - 2) << "one line: " << line;
  EXPECT_EQ(ReadFile(game + "/savegame.dat"), kSave);
  EXPECT_EQ(ReadFile(game + "/_MARCHE.EXE"), c.wparam == 1 ? Pattern(5000) : kOldCopy);
  EXPECT_EQ(FolderEntries(game), (std::set<std::string>{"_MARCHE.EXE", "savegame.dat", "log.txt"}));
  std::vector<std::string> retrs;
  for (const std::string& command : LoggedCommands(server))
    if (command.rfind("RETR ", 0) == 0) retrs.push_back(command.substr(5));
  EXPECT_EQ(retrs, c.retrieved ? std::vector<std::string>{c.retrieved} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Listings, ServerNamesTheFile,
    testing::Values(
        ListingCase{"another_file", "savegame.dat", 0, "Nome file: _MARCHE.EXE; NON trovato, ", nullptr},
        ListingCase{"the_log", "log.txt", 0, "Nome file: _MARCHE.EXE; NON trovato, ", nullptr},
        // Control characters never make a name ours, nor reach the log.
        ListingCase{"control_characters", "_MARCHE.EXE\\x1b[2J", 0, "Nome file: _MARCHE.EXE; NON trovato, ",
                    nullptr},
        // A server that lists its whole folder, the file in its own spelling
        // among others: asked for by that spelling, written under ours.
        ListingCase{"whole_folder", "savegame.dat,log.txt,_MARCHE.EXE\\x1b[2J,_marche.exe,_MARCHE.EXE", 1,
                    "Nome file: _marche.exe; Scaricato alle ", "_marche.exe"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ trickles

// A server that trickles a reply, repeats its 150 or sends data a byte at a
// time holds each wait for no longer than its limit. The short-timeouts build
// (1.5 s limits) against trickles that go on for 40 times that: the run ends
// long before the trickle does.
struct TrickleCase {
  const char* scenario;
  uint32_t wparam;
  const char* log_prefix;  // nullptr: no line
  const char* diagnostic;  // the diagnostic line after the title
};

class Trickle : public testing::TestWithParam<TrickleCase> {};

TEST_P(Trickle, HoldsTheRunNoLongerThanItsLimit) {
  const TrickleCase& c = GetParam();
  TestServer server = StartFakeServer(c.scenario, {"--interval", "0.1", "--trickle-for", "60"});
  if (!server.process && server.skip) GTEST_SKIP() << server.reason;
  ASSERT_TRUE(server.process) << server.reason;
  const std::string game = MakeTempDir("game");
  WriteFile(game + "/_MARCHE.EXE", kOldCopy);
  UpdateRun run = DefaultRun(server.host);
  run.program = TargetProgram("Fendorin-short-timeouts");
  run.local_dir = game + "/";
  run.ref_date = "01/01/1990";
  run.limit = std::chrono::seconds(40);
  auto start = std::chrono::steady_clock::now();
  UpdateRunResult r = RunUpdateProgram(run);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: the run took %.1f s\n", c.scenario, seconds);

  ASSERT_EQ(r.messages.size(), 1u) << "the run was held: " << r.report << r.err;
  EXPECT_EQ(r.messages[0].wparam, c.wparam) << r.err;
  if (c.log_prefix)
    EXPECT_EQ(r.log.rfind(c.log_prefix, 0), 0u) << r.log;
  else
    EXPECT_EQ(r.log, "");
  EXPECT_EQ(ReadFile(game + "/_MARCHE.EXE"), kOldCopy);
  EXPECT_EQ(FolderEntries(game), std::set<std::string>{"_MARCHE.EXE"});
  EXPECT_EQ(DiagnosticLines(r.err), std::vector<std::string>{std::string("Fendorin-short-timeouts: ") + c.diagnostic});
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, Trickle,
    testing::Values(
        TrickleCase{"trickle_greeting", kFailed, nullptr,
                    "no connection: greeting: timed out after 1.5 s (error 12002)"},
        TrickleCase{"trickle_reply", kFailed, nullptr, "no connection: PASS: timed out after 1.5 s (error 12002)"},
        TrickleCase{"repeat_150", 0, "Nome file: _MARCHE.EXE; NON scaricato (errore GET FTP) alle ",
                    "download failed: RETR _MARCHE.EXE: no data connection: timed out after 1.5 s (error 12002)"},
        TrickleCase{"trickle_data", 0, "Nome file: _MARCHE.EXE; NON scaricato (errore GET FTP) alle ",
                    "download failed: RETR _MARCHE.EXE: fewer than 1024 bytes arrived in 1.5 s"}),
    [](const auto& info) { return std::string(info.param.scenario); });

}  // namespace
