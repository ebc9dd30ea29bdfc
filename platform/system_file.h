// The system's file calls as CStdioFile needs them: open for writing, move to
// the end, write, close, and an exclusive lock taken and given back apart from
// opening. platform/system_file_posix.cc answers on POSIX systems,
// platform/system_file_win32.cc on Windows.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What went wrong with a file, as CFileException::m_cause tells it.
struct FileCause {
  enum Value {
    none = 0,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };
};

// A failed call: the cause and the system's own error number, as
// CFileException carries them.
struct FileError {
  int cause;
  long os_error;
};

// The cause for the system's error number `os_error` (errno on POSIX systems).
int SystemErrorCause(long os_error);

// The system's text for its error number `os_error`.
std::string SystemErrorText(long os_error);

// The error of a request the layer refuses before asking the system (no file
// name, a mode it does not offer): genericException with the system's number
// for an invalid argument.
FileError InvalidRequestError();

class SystemFile {
 public:
  struct OpenMode {
    bool read = false;      // reading as well as writing
    bool create = false;    // create when missing
    bool truncate = false;  // empty an existing file
    bool append = false;    // every write lands at the end of the file
    // Only a regular file: anything else at the name (a FIFO, a device) is
    // refused with accessDenied, and the open never waits for it.
    bool regular_only = false;
  };

  SystemFile();
  // Closes a file still open; errors are dropped.
  ~SystemFile();
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  bool IsOpen() const { return impl_ != nullptr; }

  // Opens `name` for writing. Only on a closed object.
  std::optional<FileError> Open(const char* name, const OpenMode& mode);
  // Moves the position to the end of the file.
  std::optional<FileError> SeekToEnd();
  // Writes all of `bytes`, in one call unless the system takes less; a write
  // that makes no progress is diskFull.
  std::optional<FileError> Write(std::string_view bytes);
  // Closes; the object counts as closed whatever comes back. Nothing on a
  // closed object.
  std::optional<FileError> Close();

  // Tries once to take the exclusive lock that every SystemFile honours
  // (programs that take no lock are not kept out). Two opens of one file in
  // one process exclude each other as two processes do. sharingViolation
  // while someone else holds it, lockViolation when locking fails otherwise.
  std::optional<FileError> TryLock();
  // Gives the lock back; closing gives it back too.
  void Unlock();

  // Calls on a closed object give invalidFile.

 private:
  struct Impl;  // the system's handle
  std::unique_ptr<Impl> impl_;
};
