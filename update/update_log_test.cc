/*
 * Checks the update log's text and how it is written to disk. FormatLogLine builds one CRLF-ended
 * line from a kind, a name and a time text, and LogTimeText makes that time text from a CTime in
 * the local zone. The UpdateLogTest fixture's Run opens, writes and closes an UpdateLog on a
 * scratch file, so each call stands for one run that appends one line. Other tests cover the
 * default path in the working folder and a log that cannot be opened.
 */
#include "update/update_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/zone_test.h"
#include "update/update_log_test.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The two EmptyDirectory cases differ only in name and expect the same bytes, so that kind ignores
// the name.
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
  // Each size minus one drops the CR: 22 bytes of "FTP: Directory vuota, ", plus 23 of time, one
  // semicolon and CRLF, makes 48, and 48 minus 1 is 47.
  EXPECT_EQ(FormatLogLine(LogLine::NotFound, "_MARCHE.EXE", kTimeText).size() - 1, 62u);
  EXPECT_EQ(FormatLogLine(LogLine::AlreadyDownloaded, "_MARCHE.EXE", kTimeText).size() - 1, 85u);
  EXPECT_EQ(FormatLogLine(LogLine::DownloadFailed, "_MARCHE.EXE", kTimeText).size() - 1, 85u);
  EXPECT_EQ(FormatLogLine(LogLine::Downloaded, "_MARCHE.EXE", kTimeText).size() - 1, 64u);
}

TEST(FormatLogLine, NameAndTimeGoInUnchangedWhateverTheirLengthOrBytes) {
  // The s suffix keeps the embedded NUL, so a name cut at NUL or read as a printf format would
  // fail the match.
  const std::string odd = "%s %n %d \xE0\xFF\x01 \0x"s;
  EXPECT_EQ(FormatLogLine(LogLine::Downloaded, odd, ""), "Nome file: " + odd + "; Scaricato alle ;\r\n");
  // A time text of "%s" comes out literally, so the time is not used as a format either.
  EXPECT_EQ(FormatLogLine(LogLine::NotFound, "a", "%s"), "Nome file: a; NON trovato, %s;\r\n");
  const std::string long_name(5000, 'L');
  EXPECT_EQ(FormatLogLine(LogLine::DownloadFailed, long_name, kTimeText),
            "Nome file: " + long_name + "; NON scaricato (errore GET FTP) alle " + kTimeText + ";\r\n");
}

using LogTime = ZoneTest;

TEST_F(LogTime, TextIsTheLocalStartTime) {
  Zone("Europe/Rome");
  EXPECT_EQ(LogTimeText(CTime(1998, 12, 23, 14, 5, 9)), "14:05:09, il 23/12/1998");
  // In December Rome is UTC+1, so 14:05:09 UTC shows as 15:05:09.
  EXPECT_EQ(LogTimeText(CTime(914421909)), "15:05:09, il 23/12/1998");  // 14:05:09 UTC
  EXPECT_EQ(LogTimeText(CTime(2004, 7, 1, 0, 0, 0)), "00:00:00, il 01/07/2004");
  // An invalid time gives an empty text rather than a garbled one.
  EXPECT_EQ(LogTimeText(CTime(-1)), "");
  // Every field is zero-padded, so any valid time gives exactly 23 characters.
  EXPECT_EQ(LogTimeText(CTime::GetCurrentTime()).GetLength(), 23);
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
    // Each case starts from no file, and then from the exact bytes given.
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
  // Open with no argument uses the file name relative to the working folder, so the folder is
  // moved into dir_ for this block.
  fs::current_path(dir_);
  {
    UpdateLog log;
    EXPECT_TRUE(log.Open());
    log.Write(LogLine::EmptyDirectory, CString(), kTimeText);
  }  // the destructor closes
  // The folder is restored before the checks; EXPECT failures do not stop the test, so this line
  // always runs.
  fs::current_path(before);
  EXPECT_EQ(ReadFile(log_.string()), "FTP: Directory vuota, 14:05:09, il 23/12/1998;\r\n");
}

TEST_F(UpdateLogTest, ALogThatCannotBeOpenedLosesOnlyItsLine) {
  // A folder at the log's path makes opening it fail.
  fs::create_directory(log_);  // a folder where the file should be
  UpdateLog log;
  EXPECT_FALSE(log.Open(log_.string().c_str()));
  EXPECT_FALSE(log.IsOpen());
  EXPECT_NO_THROW(log.Write(LogLine::Downloaded, "_MARCHE.EXE", kTimeText));
  EXPECT_NO_THROW(log.Close());
  // A second Close on a log that never opened must also be harmless.
  EXPECT_NO_THROW(log.Close());
  EXPECT_TRUE(fs::is_directory(log_));
  EXPECT_TRUE(fs::is_empty(log_));

  UpdateLog missing_folder;
  EXPECT_FALSE(missing_folder.Open((dir_ / "no such folder" / "log.txt").string().c_str()));
  EXPECT_NO_THROW(missing_folder.Write(LogLine::NotFound, "x", kTimeText));
  // Open does not create missing parent folders.
  EXPECT_FALSE(fs::exists(dir_ / "no such folder"));
}

TEST_F(UpdateLogTest, AnyLengthOfNameIsWrittenWhole) {
  // The high bytes at both ends show the name is neither cut nor re-encoded, whatever its length.
  const std::string name = "\xE0" + std::string(100000, 'x') + "\xFF";
  Run(LogLine::Downloaded, name);
  EXPECT_EQ(ReadFile(log_.string()), "Nome file: " + name + "; Scaricato alle " + kTimeText + ";\r\n");
}

}  // namespace
