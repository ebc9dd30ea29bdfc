// The update run end to end: the real program, started through the host
// program, against a real FTP server on loopback. Each test checks the
// completion message, the bytes of log.txt and the files on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <cctype>
#include <string_view>

#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"

namespace {

constexpr uint32_t kUpdateDone = 1125;
constexpr uint32_t kFailed = 0xFFFFFFFF;

// Local midnight of 23/12/1998 in Rome (CET, UTC+1), the time zone of DefaultRun.
constexpr long long kMidnight23Dec1998 = 914367600;
const std::string kPayload = std::string("MZ\x90\0\x03\0\0\0", 8) + std::string(5000, '\xAB') + "end";

// The start time as the log writes it, "HH:MM:SS, il DD/MM/YYYY"; a 0 stands
// for any digit.
constexpr std::string_view kTimeShape = "00:00:00, il 00/00/0000";

bool IsLogTime(std::string_view text) {
  if (text.size() != kTimeShape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool ok = kTimeShape[i] == '0' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                         : text[i] == kTimeShape[i];
    if (!ok) return false;
  }
  return true;
}

// Whether `text` is exactly one line: `prefix` + the start time + `suffix` + CR LF.
bool IsLogLine(std::string_view text, std::string_view prefix, std::string_view suffix) {
  return text.size() == prefix.size() + kTimeShape.size() + suffix.size() + 2 && text.starts_with(prefix) &&
         IsLogTime(text.substr(prefix.size(), kTimeShape.size())) &&
         text.substr(prefix.size() + kTimeShape.size()) == std::string(suffix) + "\r\n";
}

FtpServerOptions Account(const std::string& root) {
  FtpServerOptions o = NamedAccount(root);
  o.log_commands = true;
  return o;
}

UpdateRun NamedRun(const FtpServer& server, const std::string& local_dir, const std::string& ref_date) {
  UpdateRun run = DefaultRun(server.host());
  run.local_dir = local_dir;
  run.ref_date = ref_date;
  return run;
}

void ExpectOneMessage(const UpdateRunResult& r, uint32_t wparam) {
  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0].hwnd, r.host_window);
  EXPECT_EQ(r.messages[0].message, kUpdateDone);
  EXPECT_EQ(r.messages[0].wparam, wparam) << r.err;
  EXPECT_EQ(r.messages[0].lparam, 0);
  EXPECT_EQ(r.exit_code, 0);
}

// The log holds exactly one line: `prefix` + the start time + `suffix` + CR LF.
void ExpectLogLine(const std::string& log, const std::string& prefix, const std::string& suffix) {
  EXPECT_TRUE(IsLogLine(log, prefix, suffix)) << "log.txt: [" << log << "]";
}

const std::string kDownloaded = "Nome file: _MARCHE.EXE; Scaricato alle ";
const std::string kAlready = "Nome file: _MARCHE.EXE; NON scaricato (file gi\xE0 scaricato), ";
const std::string kFailedGet = "Nome file: _MARCHE.EXE; NON scaricato (errore GET FTP) alle ";
const std::string kNotFound = "Nome file: _MARCHE.EXE; NON trovato, ";
const std::string kEmpty = "FTP: Directory vuota, ";

class UpdateRunTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempDir("served");
    game_ = MakeTempDir("game") + "/";
  }
  std::string root_, game_;
};

// One row of the reference-date comparison: the served file's time against
// the date on the command line.
struct DateCase {
  const char* name;
  std::string ref_date;
  long long mtime;
  bool downloaded;
};

class ReferenceDateTest : public UpdateRunTest, public testing::WithParamInterface<DateCase> {};

TEST_P(ReferenceDateTest, DownloadsOnlyWhenLaterThanLocalMidnight) {
  const DateCase& c = GetParam();
  PutServedFile(root_, "_MARCHE.EXE", kPayload, c.mtime);
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  UpdateRunResult r = RunUpdateProgram(NamedRun(*server, game_, c.ref_date));
  ExpectOneMessage(r, c.downloaded ? 1 : 0);
  if (c.downloaded) {
    ExpectLogLine(r.log, kDownloaded, ";");
    EXPECT_EQ(ReadFile(game_ + "_MARCHE.EXE"), kPayload);
  } else {
    ExpectLogLine(r.log, kAlready, ";");
    EXPECT_FALSE(FileExists(game_ + "_MARCHE.EXE"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dates, ReferenceDateTest,
    testing::Values(
        DateCase{"same_day_10_00", "23/12/1998", kMidnight23Dec1998 + 10 * 3600, true},
        DateCase{"exactly_midnight", "23/12/1998", kMidnight23Dec1998, false},
        DateCase{"one_second_after_midnight", "23/12/1998", kMidnight23Dec1998 + 1, true},
        DateCase{"dots_as_separators", "23.12.1998", kMidnight23Dec1998, false},
        DateCase{"dashes_as_separators", "23-12-1998", kMidnight23Dec1998 + 1, true},
        // 31/02/1999 carries over to 3 March 1999.
        DateCase{"day_carried_into_march_before", "31/02/1999", 920415600, false},
        DateCase{"day_carried_into_march_after", "31/02/1999", 920415600 + 1, true},
        // 00/00/1999 is 30 November 1998.
        DateCase{"zero_day_and_month", "00/00/1999", 912380400, false},
        DateCase{"zero_day_and_month_after", "00/00/1999", 912380400 + 1, true},
        DateCase{"empty_date_is_invalid", "", 1000000000, true},
        DateCase{"letters_are_invalid", "ab/cd/efgh", 1000000000, true},
        DateCase{"year_past_2039_is_invalid", "01/01/2040", 1000000000, true},
        DateCase{"newer_date_than_file", "01/01/2038", 2000000000, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Local midnight of the reference date in the zone that TZ names. Under Wine
// the zone comes from the Unix TZ, which Wine also copies into the Windows
// environment, where the C runtime would misread it; the program must give
// the same moment as on Linux.
struct ZoneCase {
  const char* name;
  const char* tz;
  std::string ref_date;
  long long midnight;
};

class ZoneFromTheEnvironmentTest : public UpdateRunTest, public testing::WithParamInterface<ZoneCase> {};

TEST_P(ZoneFromTheEnvironmentTest, FileAtLocalMidnightIsNotLaterOneSecondOnIs) {
  const ZoneCase& c = GetParam();
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  for (long long mtime : {c.midnight, c.midnight + 1}) {
    const bool later = mtime > c.midnight;
    SCOPED_TRACE(later ? "one second after midnight" : "at midnight");
    PutServedFile(root_, "_MARCHE.EXE", kPayload, mtime);
    UpdateRun run = NamedRun(*server, MakeTempDir("game") + "/", c.ref_date);
    run.env_set["TZ"] = c.tz;
    UpdateRunResult r = RunUpdateProgram(run);
    ExpectOneMessage(r, later ? 1 : 0);
    ExpectLogLine(r.log, later ? kDownloaded : kAlready, ";");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, ZoneFromTheEnvironmentTest,
    testing::Values(ZoneCase{"rome_winter", "Europe/Rome", "23/12/1998", kMidnight23Dec1998},
                    ZoneCase{"rome_summer", "Europe/Rome", "01/07/1998", 899244000},
                    ZoneCase{"rome_with_colon", ":Europe/Rome", "23/12/1998", kMidnight23Dec1998},
                    ZoneCase{"new_york_winter", "America/New_York", "23/12/1998", 914389200},
                    ZoneCase{"new_york_summer", "America/New_York", "01/07/2024", 1719806400},
                    // Standard time still: summer time began on 2 April in 2006 (today's
                    // rules would have it begin on 12 March).
                    ZoneCase{"new_york_rules_before_2007", "America/New_York", "01/04/2006", 1143867600},
                    ZoneCase{"tokyo", "Asia/Tokyo", "23/12/1998", 914338800},
                    ZoneCase{"utc", "UTC", "23/12/1998", 914371200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateRunTest, NotFoundInTheLoginDirectory) {
  mkdir((root_ + "/sub").c_str(), 0755);
  PutServedFile(root_ + "/sub", "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  UpdateRun run = NamedRun(*server, game_, "01/01/1998");
  run.remote_path = "/sub";  // lists something, but the file is looked for in the login directory
  UpdateRunResult r = RunUpdateProgram(run);
  ExpectOneMessage(r, 0);
  ExpectLogLine(r.log, kNotFound, ";");
  EXPECT_FALSE(FileExists(game_ + "_MARCHE.EXE"));
}

TEST_F(UpdateRunTest, EmptyOrMissingRemotePathEndsTheRun) {
  mkdir((root_ + "/empty").c_str(), 0755);
  PutServedFile(root_, "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  for (std::string path : {"/empty", "/missing"}) {
    UpdateRun run = NamedRun(*server, game_, "01/01/1998");
    run.remote_path = path;
    UpdateRunResult r = RunUpdateProgram(run);
    ExpectOneMessage(r, kFailed);
    ExpectLogLine(r.log, kEmpty, ";");
    EXPECT_FALSE(FileExists(game_ + "_MARCHE.EXE"));
    // No search for the file follows, and the closing status is not shown.
    for (const std::string& c : server->Commands()) EXPECT_EQ(c.find("_MARCHE"), std::string::npos) << c;
    EXPECT_EQ(r.err.find("Closing Internet session..."), std::string::npos) << r.err;
  }
}

TEST_F(UpdateRunTest, FailedDownloadIsLoggedAndReportedAsNotDownloaded) {
  PutServedFile(root_, "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  // The local folder does not exist: the download cannot be written.
  UpdateRunResult r = RunUpdateProgram(NamedRun(*server, game_ + "missing/", "01/01/1998"));
  ExpectOneMessage(r, 0);
  ExpectLogLine(r.log, kFailedGet, ";");
  EXPECT_FALSE(FileExists(game_ + "missing"));
}

TEST_F(UpdateRunTest, ExistingLocalFileIsReplaced) {
  PutServedFile(root_, "_MARCHE.EXE", kPayload, 2000000000);
  WriteFile(game_ + "_MARCHE.EXE", std::string(100000, 'o'));
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  UpdateRunResult r = RunUpdateProgram(NamedRun(*server, game_, "01/01/1998"));
  ExpectOneMessage(r, 1);
  EXPECT_EQ(ReadFile(game_ + "_MARCHE.EXE"), kPayload);
}

TEST_F(UpdateRunTest, LocalFolderWithoutSeparatorPrefixesTheName) {
  PutServedFile(root_, "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  std::string game = game_ + "Game";  // no trailing separator
  UpdateRunResult r = RunUpdateProgram(NamedRun(*server, game, "01/01/1998"));
  ExpectOneMessage(r, 1);
  EXPECT_EQ(ReadFile(game_ + "Game_MARCHE.EXE"), kPayload);

  // An empty local folder saves the file in the working folder.
  UpdateRun in_cwd = NamedRun(*server, "", "01/01/1998");
  in_cwd.args = std::vector<std::string>{server->host(), kTestUser, kTestPassword, "/", "", "01/01/1998",
                                         "/w:%HWND%", "/quiet"};
  UpdateRunResult r2 = RunUpdateProgram(in_cwd);
  ExpectOneMessage(r2, 1);
  EXPECT_EQ(ReadFile(r2.cwd + "/_MARCHE.EXE"), kPayload);
}

TEST_F(UpdateRunTest, TwoRunsAppendTwoLines) {
  PutServedFile(root_, "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  UpdateRun run = NamedRun(*server, game_, "01/01/1998");
  run.cwd = MakeTempDir("cwd");
  WriteFile(run.cwd + "/log.txt", "old line without end");
  ExpectOneMessage(RunUpdateProgram(run), 1);
  run.ref_date = "01/01/2038";
  UpdateRunResult r = RunUpdateProgram(run);
  ExpectOneMessage(r, 0);
  const std::string old = "old line without end";
  ASSERT_EQ(r.log.rfind(old, 0), 0u) << r.log;
  const size_t first = kDownloaded.size() + kTimeShape.size() + 3;  // ";\r\n"
  EXPECT_TRUE(IsLogLine(r.log.substr(old.size(), first), kDownloaded, ";")) << r.log;
  EXPECT_TRUE(IsLogLine(r.log.substr(std::min(r.log.size(), old.size() + first)), kAlready, ";")) << r.log;
}

TEST_F(UpdateRunTest, AnonymousIgnoresTheGivenAccount) {
  PutServedFile(root_, "_MARCHE.EXE", kPayload, 2000000000);
  FtpServerOptions o;
  o.root = root_;
  o.anonymous = true;
  o.log_commands = true;
  FENDORIN_START_FTP_SERVER(server, o);
  UpdateRun run = NamedRun(*server, game_, "01/01/1998");
  run.user = "someone";
  run.password = "wrong";
  run.options = {"/anonymous"};
  UpdateRunResult r = RunUpdateProgram(run);
  ExpectOneMessage(r, 1);
  std::vector<std::string> commands = server->Commands();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands[0], "USER anonymous");
  for (const std::string& c : commands) {
    EXPECT_EQ(c.find("someone"), std::string::npos) << c;
    EXPECT_EQ(c.find("wrong"), std::string::npos) << c;
  }
}

TEST_F(UpdateRunTest, RefusedLoginShowsTheServersTextAndLogsNothing) {
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  UpdateRun run = NamedRun(*server, game_, "01/01/1998");
  run.password = "wrong";
  UpdateRunResult r = RunUpdateProgram(run);
  ExpectOneMessage(r, kFailed);
  EXPECT_NE(r.err.find("530 "), std::string::npos) << r.err;  // the server's reply, in the box
  EXPECT_NE(r.err.find("Fendorin"), std::string::npos) << r.err;  // the box's caption
  EXPECT_FALSE(FileExists(r.cwd + "/log.txt"));
}

// The box after a failed connection says why in the player's language (in
// code page 1252 from the Windows build, as all its texts).
TEST_F(UpdateRunTest, UnreachableServerAndHttpUrlFailTheConnection) {
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  struct {
    const char* lang;
    std::string unresolved, refused;  // the boxes: caption, then the exception's text
  } languages[] = {
      {"en_US.UTF-8", "Fendorin: The server name or address could not be resolved.\n",
       "Fendorin: A connection with the server could not be established.\n"},
      {"de_DE.UTF-8", "Fendorin: Der Name oder die Adresse des Servers konnte nicht aufgel\xC3\xB6st werden.\n",
       "Fendorin: Es konnte keine Verbindung mit dem Server hergestellt werden.\n"},
      {"it_IT.UTF-8", "Fendorin: Non \xC3\xA8 stato possibile risolvere il nome o l'indirizzo del server.\n",
       "Fendorin: Non \xC3\xA8 stato possibile stabilire una connessione con il server.\n"},
  };
  for (const auto& l : languages) {
    struct {
      std::string address, box;
    } cases[] = {
        // An http URL leaves no FTP host: connecting to the empty name fails.
        {"http://" + server->host() + "/", l.unresolved},
        // Only the host counts, so this is port 21 of an address where no test
        // server listens (they take 127.0.0.2 to 127.0.0.254).
        {"127.0.1.254:1", l.refused},
    };
    for (const auto& c : cases) {
      UpdateRun run = NamedRun(*server, game_, "01/01/1998");
      run.server = c.address;
      run.env_set["LANG"] = l.lang;
      UpdateRunResult r = RunUpdateProgram(run);
      ExpectOneMessage(r, kFailed);
      EXPECT_FALSE(FileExists(r.cwd + "/log.txt")) << c.address;
      EXPECT_NE(r.err.find(c.box), std::string::npos)
          << l.lang << " " << c.address << ": " << r.err;
    }
  }
  // The http server itself was never asked.
  EXPECT_TRUE(server->Commands().empty());
}

TEST_F(UpdateRunTest, FtpUrlWithAccountPathAndPortUsesOnlyItsHost) {
  PutServedFile(root_, "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  UpdateRun run = NamedRun(*server, game_, "01/01/1998");
  run.server = "ftp://other:pw@" + server->host() + ":2121/some/path";
  UpdateRunResult r = RunUpdateProgram(run);
  ExpectOneMessage(r, 1);
  EXPECT_EQ(server->Commands().at(0), std::string("USER ") + kTestUser);
}

TEST_F(UpdateRunTest, HandleZeroCompletesWithoutAMessage) {
  PutServedFile(root_, "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  UpdateRun run = NamedRun(*server, game_, "01/01/1998");
  run.args = std::vector<std::string>{server->host(), kTestUser, kTestPassword, "/", TargetPath(game_),
                                      "01/01/1998", "/w:0000", "/quiet"};
  UpdateRunResult r = RunUpdateProgram(run);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.messages.empty());
  ExpectLogLine(r.log, kDownloaded, ";");
  EXPECT_EQ(ReadFile(game_ + "_MARCHE.EXE"), kPayload);
}

TEST_F(UpdateRunTest, HandleWithMoreDigitsIsReadFromItsFirstFour) {
  PutServedFile(root_, "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  for (const char* tail : {"7", "0FF"}) {
    SCOPED_TRACE(tail);
    UpdateRun run = NamedRun(*server, MakeTempDir("game") + "/", "01/01/1998");
    run.args = UpdateArguments(run);
    (*run.args)[6] = std::string("/w:%HWND%") + tail;  // under Wine a longer number names no window
    UpdateRunResult r = RunUpdateProgram(run);
    ExpectOneMessage(r, 1);
  }
}

TEST_F(UpdateRunTest, LocalFolderNamedInTheAnsiCodePage) {
  FENDORIN_WINDOWS_ONLY("Linux hands the program a folder's name as the bytes the host wrote");
  PutServedFile(root_, "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  // The folder's name on this machine is UTF-8; Wine hands it to hostwnd.exe
  // in code page 1252 ("Citt\xE0"), which passes those bytes on the updater's
  // command line, as the game does.
  const std::string folder = game_ + "Citt\xC3\xA0";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  UpdateRunResult r = RunUpdateProgram(NamedRun(*server, folder + "/", "01/01/1998"));
  ExpectOneMessage(r, 1);
  ExpectLogLine(r.log, kDownloaded, ";");
  EXPECT_EQ(ReadFile(folder + "/_MARCHE.EXE"), kPayload);
  EXPECT_EQ(FolderEntries(game_), std::set<std::string>{"Citt\xC3\xA0"});
}

TEST_F(UpdateRunTest, StatusTextsInOrderAndInGerman) {
  PutServedFile(root_, "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  struct {
    const char* lang;
    std::vector<std::string> texts;
  } languages[] = {
      {"de_DE.UTF-8",
       {"Warten...", "Vorbereitung zur Verbindung... im Gange", "Connecting to Internet...",
        "Kontrolle abgelegte directory... im Gange", "Abladung file... im Gange",
        "Beendigung der Session... im Gange"}},
      {"it_IT.UTF-8",
       {"Attendere...", "Preparazione alla connessione in corso...", "Connessione ad Internet in corso...",
        "Controllo directory remota in corso...", "Download dei files in corso...",
        "Chiusura della sessione in corso..."}},
  };
  for (const auto& l : languages) {
    UpdateRun run = NamedRun(*server, MakeTempDir("game") + "/", "01/01/1998");
    run.env_set["LANG"] = l.lang;
    UpdateRunResult r = RunUpdateProgram(run);
    ExpectOneMessage(r, 1);
    size_t at = 0;
    for (const std::string& text : l.texts) {
      size_t found = r.err.find(text, at);
      ASSERT_NE(found, std::string::npos) << l.lang << ": '" << text << "' not after offset " << at << " in\n"
                                          << r.err;
      at = found + text.size();
    }
  }
}

TEST_F(UpdateRunTest, UnwritableLogChangesNothingElse) {
  PutServedFile(root_, "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, Account(root_));
  UpdateRun run = NamedRun(*server, game_, "01/01/1998");
  run.cwd = MakeTempDir("cwd");
  mkdir((run.cwd + "/log.txt").c_str(), 0755);  // a folder where the log should be: it cannot be opened
  UpdateRunResult r = RunUpdateProgram(run);
  ExpectOneMessage(r, 1);
  EXPECT_EQ(ReadFile(game_ + "_MARCHE.EXE"), kPayload);
}

}  // namespace
