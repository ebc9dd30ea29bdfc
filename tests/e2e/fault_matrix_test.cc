// The fault matrix: the real program against a server that fails at one step
// of the run in one way (the control connection closed, a 4xx or 5xx reply, a
// reply that is no FTP, no reply at all) or cuts the file's transfer short.
// Whatever the fault, the run ends with exactly one completion message whose
// wParam follows from where the fault struck, at most one whole log line, the
// game's old copy of _MARCHE.EXE either untouched or replaced by the whole new
// file, no stray file, and no crash. Each test prints its matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fault_server.h"
#include "tests/support/files.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"

namespace {

constexpr int kFileSize = 10000;
constexpr uint32_t kUpdateDone = 1125;
const std::string kOldCopy = "the copy of _MARCHE.EXE the game has now";
// Earlier than both the listed time (1998) and the MDTM time (2026) of the
// served file: the file always counts as newer, so every run tries the download.
const std::string kReferenceDate = "01/01/1990";

enum class Outcome { kNoConnection, kEmptyDirectory, kNotFound, kAlreadyDownloaded, kDownloadFailed, kDownloaded };

struct OutcomeRule {
  Outcome outcome;
  uint32_t wparam;
  const char* log_prefix;  // nullptr: no line at all
  const char* label;
};

const OutcomeRule kOutcomes[] = {
    {Outcome::kNoConnection, 0xFFFFFFFF, nullptr, "-1 no login"},
    {Outcome::kEmptyDirectory, 0xFFFFFFFF, "FTP: Directory vuota, ", "-1 empty dir"},
    {Outcome::kNotFound, 0, "Nome file: _MARCHE.EXE; NON trovato, ", "0 not found"},
    {Outcome::kAlreadyDownloaded, 0, "Nome file: _MARCHE.EXE; NON scaricato (file g", "0 not newer"},
    {Outcome::kDownloadFailed, 0, "Nome file: _MARCHE.EXE; NON scaricato (errore GET FTP) alle ", "0 get failed"},
    {Outcome::kDownloaded, 1, "Nome file: _MARCHE.EXE; Scaricato alle ", "1 downloaded"},
};

const OutcomeRule& RuleOf(Outcome o) {
  return *std::find_if(std::begin(kOutcomes), std::end(kOutcomes), [o](const OutcomeRule& r) { return r.outcome == o; });
}

// Where a step lies in the run, from the commands a clean run sends.
enum class Phase { kLogin, kFirstSearch, kSecondSearch, kFileTime, kDownload, kQuit };

std::string Verb(const std::string& command) { return command.substr(0, command.find(' ')); }

// One phase per step: the greeting, then each command in turn.
std::vector<Phase> PhasesOf(const std::vector<std::string>& commands) {
  std::vector<Phase> phases = {Phase::kLogin};
  int lists = 0;
  for (const std::string& c : commands) {
    const std::string verb = Verb(c);
    if (verb == "USER" || verb == "PASS")
      phases.push_back(Phase::kLogin);
    else if (verb == "QUIT")
      phases.push_back(Phase::kQuit);
    else if (verb == "MDTM" || verb == "MLST")
      phases.push_back(Phase::kFileTime);
    else if (lists < 2)
      phases.push_back(lists == 0 ? Phase::kFirstSearch : Phase::kSecondSearch);
    else
      phases.push_back(Phase::kDownload);
    if (verb == "LIST") ++lists;
  }
  return phases;
}

// What the run must make of `fault` at a step of `phase` whose command is `verb`.
Outcome ExpectedOutcome(Phase phase, const std::string& verb, const std::string& fault) {
  const bool refused = fault == "4xx" || fault == "5xx";  // the connection stays usable
  switch (phase) {
    case Phase::kLogin:
      return Outcome::kNoConnection;  // no connection: -1 and no log line
    case Phase::kFirstSearch:
      return Outcome::kEmptyDirectory;  // the remote path lists nothing: -1
    case Phase::kSecondSearch:
      return Outcome::kNotFound;
    case Phase::kFileTime:
      // A refused MDTM leaves the listed time, which is still newer; a broken
      // connection leaves it too, but then nothing can be downloaded.
      return refused ? Outcome::kDownloaded : Outcome::kDownloadFailed;
    case Phase::kDownload:
      // Without a SIZE answer the size announced in the 150 reply still counts.
      return refused && verb == "SIZE" ? Outcome::kDownloaded : Outcome::kDownloadFailed;
    case Phase::kQuit:
      return Outcome::kDownloaded;  // the file is in place before the session ends
  }
  return Outcome::kNoConnection;
}

std::string ServedFile() {
  std::string s(kFileSize, '\0');
  for (int i = 0; i < kFileSize; ++i) s[i] = static_cast<char>(i & 0xFF);
  return s;
}

// A run of the program against the fault server on `host`, into `local_dir`.
UpdateRun MatrixRun(const std::string& host, const std::string& local_dir) {
  UpdateRun run = DefaultRun(host);
  run.remote_path = "pub";  // the server's one folder
  run.local_dir = local_dir + "/";
  run.ref_date = kReferenceDate;
  return run;
}

struct Row {
  FaultServerOptions server;
  Outcome expected;
  std::string program;  // empty: the shipped program
};

struct RowResult {
  std::string cell;                 // the outcome seen, as the matrix shows it
  std::vector<std::string> broken;  // invariants that did not hold
};

// Runs the program once against a server with the row's fault and checks
// every invariant of a run's end.
RowResult RunRow(const Row& row) {
  RowResult out;
  TestServer server = StartFaultServer(row.server);
  if (!server.process) {
    out.cell = "no server";
    out.broken.push_back(server.reason);
    return out;
  }
  const std::string local = MakeTempDir("local");
  WriteFile(local + "/_MARCHE.EXE", kOldCopy);

  UpdateRun run = MatrixRun(server.host, local);
  run.program = row.program;
  run.limit = std::chrono::seconds(60);
  UpdateRunResult r;
  try {
    r = RunUpdateProgram(run);
  } catch (const std::exception& e) {
    out.cell = "no report";
    out.broken.push_back(e.what());
    return out;
  }

  const OutcomeRule& want = RuleOf(row.expected);
  auto fail = [&out](const std::string& what) { out.broken.push_back(what); };
  if (r.exit_code != 0) fail("exit code " + std::to_string(r.exit_code) + "; standard error: " + r.err);
  if (r.err.find("Sanitizer") != std::string::npos || r.err.find("runtime error:") != std::string::npos)
    fail("sanitizer report: " + r.err);
  if (r.messages.size() != 1) fail(std::to_string(r.messages.size()) + " completion messages");
  for (const ReceivedMessage& m : r.messages) {
    if (m.hwnd != r.host_window || m.message != kUpdateDone || m.lparam != 0)
      fail("message " + std::to_string(m.message) + " to " + std::to_string(m.hwnd));
    if (m.wparam != want.wparam) fail("wParam " + std::to_string(static_cast<int32_t>(m.wparam)));
  }

  // The log: nothing before the connection, else one whole line of the right kind.
  std::string seen_label = "?";
  if (!want.log_prefix) {
    if (!r.log.empty()) fail("log line without a connection: " + r.log);
  } else {
    const size_t end = r.log.find("\r\n");
    if (end == std::string::npos || end + 2 != r.log.size()) fail("not one whole line: " + r.log);
    if (r.log.rfind(want.log_prefix, 0) != 0) fail("log line: " + r.log);
  }
  for (const OutcomeRule& rule : kOutcomes) {
    const bool log_matches = rule.log_prefix ? r.log.rfind(rule.log_prefix, 0) == 0 : r.log.empty();
    if (log_matches && r.messages.size() == 1 && r.messages[0].wparam == rule.wparam) seen_label = rule.label;
  }

  // The game's copy: replaced whole by a download, untouched otherwise; no
  // other file beside it, and nothing but the log in the working folder.
  const std::string copy = ReadFile(local + "/_MARCHE.EXE");
  if (copy != (row.expected == Outcome::kDownloaded ? ServedFile() : kOldCopy))
    fail("local _MARCHE.EXE holds " + std::to_string(copy.size()) + " unexpected bytes");
  if (FolderEntries(local) != std::set<std::string>{"_MARCHE.EXE"}) fail("stray file in the local folder");
  for (const std::string& name : FolderEntries(r.cwd))
    if (name != "log.txt") fail("stray file in the working folder: " + name);

  out.cell = seen_label + (out.broken.empty() ? "" : " !!");
  return out;
}

// Runs the rows on a few threads: each has its own server address and folders.
std::vector<RowResult> RunRows(const std::vector<Row>& rows) {
  std::vector<RowResult> results(rows.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([&] {
      for (size_t k; (k = next++) < rows.size();) results[k] = RunRow(rows[k]);
    });
  for (std::thread& w : workers) w.join();
  return results;
}

std::string ShortTimeoutProgram() { return TargetProgram("Fendorin-short-timeouts"); }

class FaultMatrix : public ::testing::Test {
 protected:
  void SetUp() override {
    // A clean run first: it must download, and its commands name the steps.
    FaultServerOptions clean;
    clean.log_commands = true;
    TestServer server = StartFaultServer(clean);
    if (!server.process && server.skip) GTEST_SKIP() << server.reason;
    ASSERT_TRUE(server.process) << server.reason;
    ASSERT_TRUE(FileExists(ShortTimeoutProgram())) << "build Fendorin-short-timeouts first";
    UpdateRunResult r = RunUpdateProgram(MatrixRun(server.host, MakeTempDir("local")));
    ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
    ASSERT_EQ(r.messages[0].wparam, 1u) << r.log << r.err;
    commands_ = LoggedCommands(server);
    ASSERT_FALSE(commands_.empty());
    ASSERT_EQ(Verb(commands_.back()), "QUIT");
  }

  std::vector<std::string> commands_;  // of a clean run, in order
};

// Prints the rows' outcomes as a table and fails for every broken invariant.
void Report(const std::string& title, const std::vector<std::string>& row_names,
            const std::vector<std::string>& columns, const std::vector<Row>& rows,
            const std::vector<RowResult>& results) {
  std::printf("\n%s\n%-22s", title.c_str(), "");
  for (const std::string& c : columns) std::printf(" | %-15s", c.c_str());
  std::printf("\n");
  for (size_t r = 0; r < row_names.size(); ++r) {
    std::printf("%-22s", row_names[r].c_str());
    for (size_t c = 0; c < columns.size(); ++c) std::printf(" | %-15s", results[r * columns.size() + c].cell.c_str());
    std::printf("\n");
  }
  std::printf("(wParam and log line seen; \"!!\" marks a broken invariant)\n");
  std::fflush(stdout);
  for (size_t i = 0; i < rows.size(); ++i)
    for (const std::string& b : results[i].broken)
      ADD_FAILURE() << row_names[i / columns.size()] << " x " << columns[i % columns.size()] << ": expected "
                    << RuleOf(rows[i].expected).label << "; " << b;
}

TEST_F(FaultMatrix, EveryFaultAtEveryStepEndsWithOneMessageAndTheOldOrWholeNewFile) {
  const std::vector<std::string> faults = {"close", "4xx", "5xx", "malformed", "hang"};
  const std::vector<Phase> phases = PhasesOf(commands_);
  std::vector<std::string> row_names;
  std::vector<Row> rows;
  for (size_t step = 0; step < phases.size(); ++step) {
    const std::string command = step == 0 ? "(greeting)" : commands_[step - 1];
    row_names.push_back(std::to_string(step) + " " + command.substr(0, 18));
    for (const std::string& fault : faults) {
      Row row;
      row.server.fault = fault;
      row.server.step = static_cast<int>(step);
      row.expected = ExpectedOutcome(phases[step], Verb(command), fault);
      // A server that stops answering costs the shipped program a minute per
      // wait; the test build gives up after a second and a half.
      if (fault == "hang") row.program = ShortTimeoutProgram();
      rows.push_back(row);
    }
  }
  Report("fault x step -> outcome (reference date " + kReferenceDate + ", remote path \"pub\")", row_names,
         faults, rows, RunRows(rows));
}

TEST_F(FaultMatrix, ACutTransferNeverReplacesTheOldFile) {
  // The last offset is the whole file: the control row, where the download succeeds.
  const std::vector<int> offsets = {0, 1, 4096, kFileSize - 1, kFileSize};
  const std::vector<std::string> ends = {"226", "426", "drop"};
  std::vector<std::string> row_names;
  std::vector<Row> rows;
  for (int offset : offsets) {
    row_names.push_back("cut at " + std::to_string(offset) + " of " + std::to_string(kFileSize));
    for (const std::string& end : ends) {
      Row row;
      row.server.cut = offset;
      row.server.cut_end = end;
      row.expected = offset < kFileSize ? Outcome::kDownloadFailed : Outcome::kDownloaded;
      rows.push_back(row);
    }
  }
  Report("transfer cut x what follows -> outcome", row_names, {"then 226", "then 426", "control dropped"}, rows,
         RunRows(rows));
}

}  // namespace
