#include "update/update_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The name a child writes in line `i`: long, so that a line written in pieces
// would show.
std::string ChildName(int child, int i) {
  return "child" + std::to_string(child) + "_" + std::to_string(i) + "_" + std::string(300, 'n');
}

const char kChildVar[] = "FENDORIN_UPDATE_LOG_CHILD";
const char kTimeText[] = "14:05:09, il 23/12/1998";

// This test binary started again as a writer of the log, from the tests
// below: FENDORIN_UPDATE_LOG_CHILD="append <n> <log>" writes 50 runs' lines
// as child n; "hold <log> <marker>" takes the log's lock as another program
// would, writes one line, creates the marker and keeps the lock for half a
// second before a second line and the close; "open <log> <marker> <awaited>"
// is a run that keeps the log open: it writes one line, creates the marker,
// waits (up to 20 s) until the log holds `awaited`, then writes its second
// line and closes. It runs during start-up, before any test, and ends the
// process.
const bool kChildRan = [] {
  const char* layout = std::getenv(kChildVar);
  if (!layout) return false;
  std::istringstream in(layout);
  std::string mode;
  in >> mode;
  if (mode == "append") {
    int n;
    std::string log_path;
    in >> n >> log_path;
    for (int i = 0; i < 50; ++i) {
      UpdateLog log;
      if (!log.Open(log_path.c_str())) std::_Exit(2);
      log.Write(LogLine::Downloaded, ChildName(n, i), kTimeText);
      log.Close();
    }
    std::_Exit(0);
  }
  if (mode == "hold") {
    std::string log_path, marker;
    in >> log_path >> marker;
    CStdioFile file;
    if (!file.Open(log_path.c_str(),
                   CStdioFile::modeWrite | CStdioFile::modeCreate | CStdioFile::modeNoTruncate |
                       CStdioFile::shareExclusive | CStdioFile::typeBinary | CStdioFile::modeAppend))
      std::_Exit(2);
    file.WriteString(FormatLogLine(LogLine::NotFound, "holder", kTimeText));
    WriteFile(marker, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    file.WriteString(FormatLogLine(LogLine::NotFound, "holder again", kTimeText));
    file.Close();
    std::_Exit(0);
  }
  if (mode == "open") {
    std::string log_path, marker, awaited;
    in >> log_path >> marker >> awaited;
    UpdateLog log;
    if (!log.Open(log_path.c_str())) std::_Exit(2);
    log.Write(LogLine::NotFound, "holder", kTimeText);
    WriteFile(marker, "");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadFile(log_path).find(awaited) == std::string::npos &&
           std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    log.Write(LogLine::NotFound, "holder again", kTimeText);
    log.Close();
    std::_Exit(0);
  }
  std::_Exit(3);
}();

std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

class UpdateLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("update_log_test." + std::to_string(rd()));
    fs::create_directories(dir_);
    log_ = dir_ / kLogFileName;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // One run's use of the log.
  void Run(LogLine kind, const CString& name, const char* time_text = kTimeText) {
    UpdateLog log;
    EXPECT_TRUE(log.Open(log_.c_str()));
    log.Write(kind, name, time_text);
    log.Close();
  }
  fs::path dir_;
  fs::path log_;
};

TEST(FormatLogLine, FiveKindsInTheirExactBytes) {
  const struct {
    LogLine kind;
    const char* name;
    std::string line;
  } cases[] = {
      {LogLine::EmptyDirectory, "_MARCHE.EXE", "FTP: Directory vuota, 14:05:09, il 23/12/1998;\r\n"},
      {LogLine::EmptyDirectory, "", "FTP: Directory vuota, 14:05:09, il 23/12/1998;\r\n"},
      {LogLine::NotFound, "_MARCHE.EXE",
       "Nome file: _MARCHE.EXE; NON trovato, 14:05:09, il 23/12/1998;\r\n"},
      {LogLine::AlreadyDownloaded, "_MARCHE.EXE",
       "Nome file: _MARCHE.EXE; NON scaricato (file gi\xE0 scaricato), 14:05:09, il 23/12/1998;\r\n"},
      {LogLine::DownloadFailed, "_MARCHE.EXE",
       "Nome file: _MARCHE.EXE; NON scaricato (errore GET FTP) alle 14:05:09, il 23/12/1998;\r\n"},
      {LogLine::Downloaded, "_MARCHE.EXE",
       "Nome file: _MARCHE.EXE; Scaricato alle 14:05:09, il 23/12/1998;\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatLogLine(c.kind, c.name, kTimeText), c.line) << c.line;
  // Lengths as a 1252 text, counting the line feed but not the CR.
  EXPECT_EQ(FormatLogLine(LogLine::EmptyDirectory, "", kTimeText).size() - 1, 47u);
  EXPECT_EQ(FormatLogLine(LogLine::NotFound, "_MARCHE.EXE", kTimeText).size() - 1, 62u);
  EXPECT_EQ(FormatLogLine(LogLine::AlreadyDownloaded, "_MARCHE.EXE", kTimeText).size() - 1, 85u);
  EXPECT_EQ(FormatLogLine(LogLine::DownloadFailed, "_MARCHE.EXE", kTimeText).size() - 1, 85u);
  EXPECT_EQ(FormatLogLine(LogLine::Downloaded, "_MARCHE.EXE", kTimeText).size() - 1, 64u);
}

TEST(FormatLogLine, NameAndTimeGoInUnchangedWhateverTheirLengthOrBytes) {
  const std::string odd = "%s %n %d \xE0\xFF\x01 \0x"s;
  EXPECT_EQ(FormatLogLine(LogLine::Downloaded, odd, ""), "Nome file: " + odd + "; Scaricato alle ;\r\n");
  EXPECT_EQ(FormatLogLine(LogLine::NotFound, "a", "%s"), "Nome file: a; NON trovato, %s;\r\n");
  const std::string long_name(5000, 'L');
  EXPECT_EQ(FormatLogLine(LogLine::DownloadFailed, long_name, kTimeText),
            "Nome file: " + long_name + "; NON scaricato (errore GET FTP) alle " + kTimeText + ";\r\n");
}

TEST(LogTimeText, IsTheLocalStartTime) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "Europe/Rome", 1);
  tzset();
  EXPECT_EQ(LogTimeText(CTime(1998, 12, 23, 14, 5, 9)), "14:05:09, il 23/12/1998");
  EXPECT_EQ(LogTimeText(CTime(914421909)), "15:05:09, il 23/12/1998");  // 14:05:09 UTC
  EXPECT_EQ(LogTimeText(CTime(2004, 7, 1, 0, 0, 0)), "00:00:00, il 01/07/2004");
  EXPECT_EQ(LogTimeText(CTime(-1)), "");
  EXPECT_EQ(LogTimeText(CTime::GetCurrentTime()).GetLength(), 23);
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST_F(UpdateLogTest, AppendsToWhatIsThere) {
  const struct {
    const char* before;  // nullptr: no file
    std::string after;
  } cases[] = {
      {nullptr, "Nome file: _MARCHE.EXE; Scaricato alle 14:05:09, il 23/12/1998;\r\n"},
      {"old line\r\n",
       "old line\r\nNome file: _MARCHE.EXE; Scaricato alle 14:05:09, il 23/12/1998;\r\n"},
      // No final line break: the new line goes on the same text line.
      {"old line", "old lineNome file: _MARCHE.EXE; Scaricato alle 14:05:09, il 23/12/1998;\r\n"},
  };
  for (const auto& c : cases) {
    fs::remove(log_);
    if (c.before) WriteFile(log_.string(), c.before);
    Run(LogLine::Downloaded, "_MARCHE.EXE");
    EXPECT_EQ(ReadFile(log_.string()), c.after);
  }
}

TEST_F(UpdateLogTest, TwoRunsAppendTwoLinesInOrder) {
  Run(LogLine::NotFound, "_MARCHE.EXE", "10:00:00, il 01/02/2003");
  Run(LogLine::AlreadyDownloaded, "_marche.exe", "10:00:05, il 01/02/2003");
  EXPECT_EQ(ReadFile(log_.string()),
            "Nome file: _MARCHE.EXE; NON trovato, 10:00:00, il 01/02/2003;\r\n"
            "Nome file: _marche.exe; NON scaricato (file gi\xE0 scaricato), 10:00:05, il 01/02/2003;\r\n");
}

TEST_F(UpdateLogTest, OpensLogTxtInTheWorkingFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  {
    UpdateLog log;
    EXPECT_TRUE(log.Open());
    log.Write(LogLine::EmptyDirectory, CString(), kTimeText);
  }  // the destructor closes
  fs::current_path(before);
  EXPECT_EQ(ReadFile(log_.string()), "FTP: Directory vuota, 14:05:09, il 23/12/1998;\r\n");
}

TEST_F(UpdateLogTest, ALogThatCannotBeOpenedLosesOnlyItsLine) {
  fs::create_directory(log_);  // a folder where the file should be
  UpdateLog log;
  EXPECT_FALSE(log.Open(log_.c_str()));
  EXPECT_FALSE(log.IsOpen());
  EXPECT_NO_THROW(log.Write(LogLine::Downloaded, "_MARCHE.EXE", kTimeText));
  EXPECT_NO_THROW(log.Close());
  EXPECT_NO_THROW(log.Close());
  EXPECT_TRUE(fs::is_directory(log_));
  EXPECT_TRUE(fs::is_empty(log_));

  UpdateLog missing_folder;
  EXPECT_FALSE(missing_folder.Open((dir_ / "no such folder" / "log.txt").c_str()));
  EXPECT_NO_THROW(missing_folder.Write(LogLine::NotFound, "x", kTimeText));
  EXPECT_FALSE(fs::exists(dir_ / "no such folder"));
}

TEST_F(UpdateLogTest, AnyLengthOfNameIsWrittenWhole) {
  const std::string name = "\xE0" + std::string(100000, 'x') + "\xFF";
  Run(LogLine::Downloaded, name);
  EXPECT_EQ(ReadFile(log_.string()), "Nome file: " + name + "; Scaricato alle " + kTimeText + ";\r\n");
}

TEST_F(UpdateLogTest, ConcurrentRunsAppendEveryLineWhole) {
  std::string command;
  for (int n = 0; n < 8; ++n)
    command += kChildVar + "='append "s + std::to_string(n) + " " + log_.string() + "' '" +
               SelfPath() + "' & ";
  command += "wait";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const std::vector<std::string> lines = CrLfLines(ReadFile(log_.string()));
  EXPECT_EQ(lines.size(), 8u * 50u);
  std::map<int, int> next;  // child -> the line it should write next
  for (const std::string& line : lines) {
    bool known = false;
    for (int n = 0; n < 8 && !known; ++n) {
      const std::string expected =
          FormatLogLine(LogLine::Downloaded, ChildName(n, next[n]), kTimeText);
      if (line + "\r\n" == expected) {
        ++next[n];
        known = true;
      }
    }
    EXPECT_TRUE(known) << "torn, lost or out of order: " << line.substr(0, 40);
  }
  for (int n = 0; n < 8; ++n) EXPECT_EQ(next[n], 50) << "child " << n;
}

// Starts this binary as a child writer of the log (see kChildRan) and waits
// until it has created `marker`.
void StartChildAndAwaitMarker(const std::string& layout, const fs::path& marker) {
  const std::string command = kChildVar + "='"s + layout + "' '" + SelfPath() + "' &";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(marker));
}

TEST_F(UpdateLogTest, AWriteWaitsForTheLockHolder) {
  const fs::path marker = dir_ / "holding";
  StartChildAndAwaitMarker("hold " + log_.string() + " " + marker.string(), marker);
  Run(LogLine::Downloaded, "_MARCHE.EXE");
  EXPECT_EQ(ReadFile(log_.string()),
            "Nome file: holder; NON trovato, 14:05:09, il 23/12/1998;\r\n"
            "Nome file: holder again; NON trovato, 14:05:09, il 23/12/1998;\r\n"
            "Nome file: _MARCHE.EXE; Scaricato alle 14:05:09, il 23/12/1998;\r\n");
}

// A run that has the log open (waiting for its server, say) holds up no other
// run: our line goes in while the holder still has the file open, between
// its two lines.
TEST_F(UpdateLogTest, AnOpenLogHoldsUpNoOtherRun) {
  const fs::path marker = dir_ / "open";
  StartChildAndAwaitMarker("open " + log_.string() + " " + marker.string() + " Scaricato", marker);
  Run(LogLine::Downloaded, "_MARCHE.EXE");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadFile(log_.string()).find("holder again") == std::string::npos &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(ReadFile(log_.string()),
            "Nome file: holder; NON trovato, 14:05:09, il 23/12/1998;\r\n"
            "Nome file: _MARCHE.EXE; Scaricato alle 14:05:09, il 23/12/1998;\r\n"
            "Nome file: holder again; NON trovato, 14:05:09, il 23/12/1998;\r\n");
}

}  // namespace
