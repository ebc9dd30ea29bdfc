// The update log with other processes: runs at the same time, a holder of
// the lock, a run that keeps the log open while another writes.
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
#include "update/update_log.h"
#include "update/update_log_test.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The name a child writes in line `i`: long, so that a line written in pieces
// would show.
std::string ChildName(int child, int i) {
  return "child" + std::to_string(child) + "_" + std::to_string(i) + "_" + std::string(300, 'n');
}

const char kChildVar[] = "FENDORIN_UPDATE_LOG_CHILD";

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
