// The update log "log.txt": one line per run that reached the FTP connection,
// appended in the working folder, in code page 1252 with CR LF line ends.
#pragma once

#include <string>
#include <string_view>

#include "platform/cstring.h"
#include "platform/ctime.h"
#include "platform/stdio_file.h"

// The log's file name, relative to the working folder of the run.
constexpr const char kLogFileName[] = "log.txt";

// The five kinds of line, one per outcome of a run.
enum class LogLine {
  EmptyDirectory,     // the remote path listed nothing
  NotFound,           // no remote file
  AlreadyDownloaded,  // the remote file is not newer than the reference date
  DownloadFailed,
  Downloaded,
};

// The complete line of `kind`, CR LF included, of any length. `name` (the
// remote file's, byte for byte as the server gave it; unused by
// EmptyDirectory) and `time_text` are put in unchanged.
std::string FormatLogLine(LogLine kind, std::string_view name, std::string_view time_text);

// The run's start time as the lines show it, "14:05:09, il 23/12/1998" in
// local time; "" when it cannot be turned into local time.
CString LogTimeText(CTime start);

// The log as one run uses it: Open, one Write, Close. The line is a record
// for people only and never changes the run's outcome, so nothing here
// reports a failure: a log that cannot be opened loses its line, and later
// calls do nothing.
class UpdateLog {
 public:
  UpdateLog() = default;
  // Closes a log still open.
  ~UpdateLog();

  // Opens `path` for appending, creating it when missing and keeping its
  // bytes. Holds no lock and never waits: only a regular file is opened (a
  // FIFO or a device at `path` is refused). Whether the log is open.
  bool Open(const char* path = kLogFileName);
  // Appends one whole line with a single write, holding the log's exclusive
  // lock only for that write; waits for another writer that holds it (up to
  // CStdioFile::kDefaultLockWait), and loses the line when it is not granted.
  // Throws TerminationException when termination is requested while it waits.
  void Write(LogLine kind, const CString& name, const CString& time_text);
  // Lets the file go. Closing twice, or a log never opened, does nothing.
  void Close();

  bool IsOpen() const { return file_.IsOpen(); }

 private:
  CStdioFile file_;
};
