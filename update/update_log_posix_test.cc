// The update log with other processes: runs at the same time, a run that
// holds the log, a device that takes no bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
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

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start != text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

// The name a child writes in line `i`: long, so that a line written in pieces
// would show.
std::string ChildName(int child, int i) {
  return "child" + std::to_string(child) + "_" + std::to_string(i) + "_" + std::string(300, 'n');
}

const char kChildVar[] = "FENDORIN_UPDATE_LOG_CHILD";

// This test binary started again as a writer of the log, from the tests
// below: FENDORIN_UPDATE_LOG_CHILD="append <n> <log>" writes 50 runs' lines
// as child n; "hold <log> <marker>" writes one line, creates the marker and
// keeps the log for half a second before a second line and the close.
// It runs during start-up, before any test, and ends the process.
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
    UpdateLog log;
    if (!log.Open(log_path.c_str())) std::_Exit(2);
    log.Write(LogLine::NotFound, "holder", kTimeText);
    WriteFile(marker, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    log.Write(LogLine::NotFound, "holder again", kTimeText);
    log.Close();
    std::_Exit(0);
  }
  std::_Exit(3);
}();

std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

TEST_F(UpdateLogTest, AFailingWriteIsSwallowed) {
  fs::create_symlink("/dev/full", log_);  // every write: no space left
  UpdateLog log;
  ASSERT_TRUE(log.Open(log_.string().c_str()));
  EXPECT_NO_THROW(log.Write(LogLine::Downloaded, "_MARCHE.EXE", kTimeText));
  EXPECT_NO_THROW(log.Close());
}

TEST_F(UpdateLogTest, ConcurrentRunsAppendEveryLineWhole) {
  std::string command;
  for (int n = 0; n < 8; ++n)
    command += kChildVar + "='append "s + std::to_string(n) + " " + log_.string() + "' '" +
               SelfPath() + "' & ";
  command += "wait";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const std::vector<std::string> lines = Lines(ReadFile(log_.string()));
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

TEST_F(UpdateLogTest, ASecondRunWaitsForTheHolder) {
  const fs::path marker = dir_ / "holding";
  const std::string command = kChildVar + "='hold "s + log_.string() + " " + marker.string() +
                              "' '" + SelfPath() + "' &";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(marker));

  Run(LogLine::Downloaded, "_MARCHE.EXE");
  EXPECT_EQ(ReadFile(log_.string()),
            "Nome file: holder; NON trovato, 14:05:09, il 23/12/1998;\r\n"
            "Nome file: holder again; NON trovato, 14:05:09, il 23/12/1998;\r\n"
            "Nome file: _MARCHE.EXE; Scaricato alle 14:05:09, il 23/12/1998;\r\n");
}

}  // namespace
