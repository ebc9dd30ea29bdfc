#include "update/update_log.h"

namespace {

// Opened in binary mode: the lines carry their own CR LF, and the server's
// file name goes in byte for byte. Opened for appending and held by no lock:
// the lock is taken only around the line's write (Write), so that a run
// waiting for its server never holds up another run's line. Only a regular
// file is written: a FIFO or a device named log.txt costs the line.
constexpr UINT kOpenFlags = CStdioFile::modeWrite | CStdioFile::modeCreate |
                            CStdioFile::modeNoTruncate | CStdioFile::typeBinary |
                            CStdioFile::modeAppend | CStdioFile::modeRegularOnly;

}  // namespace

std::string FormatLogLine(LogLine kind, std::string_view name, std::string_view time_text) {
  std::string line;
  line.reserve(64 + name.size() + time_text.size());
  if (kind == LogLine::EmptyDirectory) {
    line = "FTP: Directory vuota, ";
    line += time_text;
    line += ";\r\n";
    return line;
  }
  line = "Nome file: ";
  line += name;
  switch (kind) {
    case LogLine::NotFound: line += "; NON trovato, "; break;
    case LogLine::AlreadyDownloaded: line += "; NON scaricato (file gi\xE0 scaricato), "; break;
    case LogLine::DownloadFailed: line += "; NON scaricato (errore GET FTP) alle "; break;
    case LogLine::Downloaded: line += "; Scaricato alle "; break;
    case LogLine::EmptyDirectory: break;  // handled above
  }
  line += time_text;
  line += ";\r\n";
  return line;
}

CString LogTimeText(CTime start) { return start.Format("%H:%M:%S, il %d/%m/%Y"); }

UpdateLog::~UpdateLog() { Close(); }

bool UpdateLog::Open(const char* path) {
  if (file_.IsOpen()) return true;
  // A log that cannot be opened (read-only, no write access to the folder,
  // held by another run past the wait) costs only its line.
  if (!file_.Open(path, kOpenFlags, nullptr)) return false;
  try {
    file_.SeekToEnd();
  } catch (const CFileException&) {
    // Nothing lost: the file is opened for appending, so the line goes to the
    // end wherever the position stands.
  }
  return true;
}

void UpdateLog::Write(LogLine kind, const CString& name, const CString& time_text) {
  if (!file_.IsOpen()) return;
  const std::string line = FormatLogLine(kind, name.str(), time_text.str());
  try {
    file_.LockExclusive();
  } catch (const CFileException&) {
    // Another writer kept the lock past the wait, or the file system has no
    // locks: the line is lost rather than written into someone else's.
    return;
  }
  try {
    // One write straight to the system, no buffer of ours: the line is in
    // the file, whole, before the lock goes.
    file_.WriteString(line);
  } catch (const CFileException&) {
    // A full disk or a failing device: the line is lost, the run's outcome
    // stays what it was.
  }
  file_.Unlock();
}

void UpdateLog::Close() {
  try {
    file_.Close();
  } catch (const CFileException&) {
    // The bytes went out with the write; an error reported on closing cannot
    // be acted on and does not change the run's outcome.
  }
}
