#include "platform/stdio_file.h"

#include <thread>

#include "platform/termination.h"
#include "platform/window_system.h"

namespace {

constexpr std::chrono::milliseconds kLockPoll{10};

// Takes the exclusive lock, polling until `wait` has passed. Nothing once it
// is taken; otherwise the last refusal. A termination request ends the wait
// with TerminationException within one poll; the windows are served between
// polls, since the wait may last seconds.
std::optional<FileError> LockWithin(SystemFile& file, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    ThrowIfTerminationRequested();
    std::optional<FileError> refused = file.TryLock();
    if (!refused || refused->cause != CFileException::sharingViolation) return refused;
    if (std::chrono::steady_clock::now() >= deadline) return refused;
    ServeWindowsDuringWait();
    std::this_thread::sleep_for(kLockPoll);
  }
}

}  // namespace

CFileException::CFileException(int cause, long os_error, CString file_name)
    : m_cause(cause), m_lOsError(os_error), m_strFileName(std::move(file_name)) {
  text_ = m_strFileName.str() + ": " + (os_error ? SystemErrorText(os_error) : "file error");
}

int CFileException::OsErrorToCause(int os_error) { return SystemErrorCause(os_error); }

CStdioFile::~CStdioFile() = default;  // SystemFile closes a file still open

BOOL CStdioFile::Open(const char* name, UINT flags, CFileException* error) {
  auto fail = [&](const FileError& e) {
    if (error) *error = CFileException(e.cause, e.os_error, CString(name ? name : ""));
    return FALSE;
  };
  if (file_.IsOpen()) return fail({CFileException::genericException, 0});
  if (!name) return fail(InvalidRequestError());
  SystemFile::OpenMode mode;
  if (flags & modeReadWrite)
    mode.read = true;
  else if (!(flags & modeWrite))
    return fail(InvalidRequestError());  // reading is not needed here
  mode.create = (flags & modeCreate) != 0;
  mode.truncate = mode.create && !(flags & modeNoTruncate);
  mode.append = (flags & modeAppend) != 0;
  mode.regular_only = (flags & modeRegularOnly) != 0;

  if (std::optional<FileError> e = file_.Open(name, mode)) return fail(*e);
  if (flags & shareExclusive) {
    if (std::optional<FileError> e = LockWithin(file_, lock_wait_)) {
      file_.Close();  // nothing written: an error closing it adds nothing to the refusal
      return fail(*e);
    }
  }
  text_mode_ = !(flags & typeBinary);
  name_ = CString(name);
  return TRUE;
}

void CStdioFile::LockExclusive() {
  if (std::optional<FileError> e = LockWithin(file_, lock_wait_))
    throw CFileException(e->cause, e->os_error, name_);
}

void CStdioFile::Unlock() { file_.Unlock(); }

void CStdioFile::SeekToEnd() {
  if (std::optional<FileError> e = file_.SeekToEnd())
    throw CFileException(e->cause, e->os_error, name_);
}

void CStdioFile::WriteString(std::string_view text) {
  std::string bytes;
  if (text_mode_) {
    bytes.reserve(text.size() + text.size() / 16);
    for (char c : text) {
      if (c == '\n') bytes += '\r';
      bytes += c;
    }
    text = bytes;
  }
  if (std::optional<FileError> e = file_.Write(text))
    throw CFileException(e->cause, e->os_error, name_);
}

void CStdioFile::Close() {
  if (std::optional<FileError> e = file_.Close())
    throw CFileException(e->cause, e->os_error, name_);
}
