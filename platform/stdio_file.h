// CStdioFile: the text file of the framework, in the small part the program
// needs (opening for writing, moving to the end, writing whole lines), with
// its exception CFileException.
#pragma once

#include <chrono>
#include <exception>
#include <string>
#include <string_view>

#include "platform/cstring.h"
#include "platform/system_file.h"
#include "platform/types.h"

// A failed file operation: what went wrong, the system's error number and the
// file's name.
class CFileException : public std::exception {
 public:
  // What went wrong: CFileException::fileNotFound and so on.
  using Cause = FileCause::Value;
  using enum FileCause::Value;

  CFileException() = default;
  CFileException(int cause, long os_error, CString file_name);

  // The cause for a system error number (see SystemErrorCause).
  static int OsErrorToCause(int os_error);

  // "<file name>: <system's text for the error>".
  const char* what() const noexcept override { return text_.c_str(); }

  int m_cause = none;
  long m_lOsError = 0;
  CString m_strFileName;

 private:
  std::string text_;
};

class CStdioFile {
 public:
  // The framework's open flags; combine with |. Only writing is supported.
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    // No other holder of this flag gets the file while we hold it: an advisory
    // lock that every CStdioFile honours; programs that take no lock are not
    // kept out.
    shareExclusive = 0x0010,
    modeCreate = 0x1000,      // create when missing; truncate unless modeNoTruncate
    modeNoTruncate = 0x2000,
    typeText = 0x4000,        // "\n" is written as CR LF (the default)
    typeBinary = 0x8000,      // bytes as given
    // Our own: every write lands at the end of the file, wherever the position
    // and whatever another writer added meanwhile.
    modeAppend = 0x100000,
    // Our own: only a regular file is opened. Anything else at the name (a
    // FIFO, a device) is refused, and the open never waits for it (a FIFO
    // without a reader would block it for ever).
    modeRegularOnly = 0x200000,
  };

  // How long Open waits for another holder of shareExclusive to let go.
  static constexpr std::chrono::milliseconds kDefaultLockWait{30000};

  CStdioFile() = default;
  // Closes a file still open; errors are dropped, since a destructor cannot
  // report them (call Close to see them).
  ~CStdioFile();
  CStdioFile(const CStdioFile&) = delete;
  CStdioFile& operator=(const CStdioFile&) = delete;

  // Opens `name` for writing as `flags` say; with shareExclusive waits up to
  // the lock wait for another holder. FALSE on failure, with `error` (when
  // given) filled; a lock not granted in time is a sharingViolation. A file
  // created before the wait ran out stays, empty. Throws TerminationException
  // when termination is requested while it waits (platform/termination.h).
  BOOL Open(const char* name, UINT flags, CFileException* error = nullptr);
  void SetLockWait(std::chrono::milliseconds wait) { lock_wait_ = wait; }

  // Takes, on an open file, the exclusive lock that shareExclusive takes when
  // opening, waiting as Open does; Unlock (or Close) gives it back. Throws
  // CFileException (sharingViolation when not granted in time), and
  // TerminationException as Open does.
  void LockExclusive();
  void Unlock();

  bool IsOpen() const { return file_.IsOpen(); }

  // Moves the position to the end; throws CFileException.
  void SeekToEnd();
  // Writes `text` whole, with one write call in all but a full-disk case; in
  // text mode each "\n" becomes CR LF. Throws CFileException, with diskFull
  // when the disk took only part of it.
  void WriteString(std::string_view text);
  // Releases the lock and closes; the bytes written are then in the file.
  // Throws CFileException when the system reports an error on closing; the
  // file counts as closed either way. Closing a closed file does nothing.
  void Close();

 private:
  SystemFile file_;
  bool text_mode_ = true;
  CString name_;
  std::chrono::milliseconds lock_wait_ = kDefaultLockWait;
};
