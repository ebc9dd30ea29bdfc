// The system's file calls on Windows.
//
// Supports: CreateFileW on the name converted from the ANSI code page, with
// read, write and delete sharing (other programs may read the log, rename or
// delete it while it is open); appending with FILE_APPEND_DATA alone, so that
// every write lands at the end of the file whatever another writer did; the
// exclusive lock with LockFileEx over the whole range, failing at once
// (another holder's lock is a sharingViolation), given back with
// UnlockFileEx; GetLastError numbers and their FormatMessage texts. A
// regular file only, when asked: a disk file (GetFileType), not a folder,
// never a pipe or a device ("NUL", "CON", "\\.\pipe\x"; a Unix FIFO
// under Wine is a pipe). Opening those never waits, so the check follows the
// open.
// Leaves out: nothing of system_file.h. Locks are per handle: two opens in
// one process exclude each other as two processes do.
#include <windows.h>

#include "platform/code_page.h"
#include "platform/system_file.h"

struct SystemFile::Impl {
  HANDLE handle;
  bool locked = false;
};

namespace {

FileError FromLastError() {
  const DWORD error = GetLastError();
  return {SystemErrorCause(static_cast<long>(error)), static_cast<long>(error)};
}

constexpr FileError kNotOpen{FileCause::invalidFile, ERROR_INVALID_HANDLE};

DWORD Disposition(const SystemFile::OpenMode& mode) {
  if (mode.create) return mode.truncate ? CREATE_ALWAYS : OPEN_ALWAYS;
  return mode.truncate ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

DWORD Access(const SystemFile::OpenMode& mode) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA: the system itself puts every
  // write at the end. LockFileEx is documented to need read or write access
  // to the data, so an appending handle may also read.
  DWORD access = mode.append ? (FILE_GENERIC_WRITE & ~FILE_WRITE_DATA) | FILE_READ_DATA : GENERIC_WRITE;
  if (mode.read) access |= GENERIC_READ;
  return access;
}

// A file on a disk, not a folder: a pipe or a character device is another
// type, and a whole disk or volume opened by its device name has no file
// information.
bool IsRegularFile(HANDLE h) {
  if (GetFileType(h) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string SystemErrorText(long os_error) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(os_error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = n > 0 && text ? std::string(text, n) : "error " + std::to_string(os_error);
  LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
    result.pop_back();
  return result;
}

FileError InvalidRequestError() { return {FileCause::genericException, ERROR_INVALID_PARAMETER}; }

int SystemErrorCause(long os_error) {
  using enum FileCause::Value;
  switch (os_error) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return fileNotFound;  // a missing folder, as ENOENT on POSIX systems
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CANNOT_MAKE: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return sharingViolation;
    case ERROR_NOT_LOCKED: return lockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK_ON_DEVICE:
    case ERROR_SEEK: return badSeek;
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT: return hardIO;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
  }
}

SystemFile::SystemFile() = default;

SystemFile::~SystemFile() {
  if (impl_) CloseHandle(impl_->handle);
}

std::optional<FileError> SystemFile::Open(const char* name, const OpenMode& mode) {
  if (impl_) return FileError{FileCause::genericException, 0};
  if (!name) return InvalidRequestError();
  const std::wstring wide = WideFromAnsi(name);
  if (wide.empty()) return FileError{FileCause::fileNotFound, ERROR_FILE_NOT_FOUND};  // "" names no file
  HANDLE h = CreateFileW(wide.c_str(), Access(mode), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, Disposition(mode), FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FromLastError();
  if (mode.regular_only && !IsRegularFile(h)) {
    CloseHandle(h);
    return FileError{FileCause::accessDenied, ERROR_ACCESS_DENIED};
  }
  impl_ = std::make_unique<Impl>(Impl{h});
  return std::nullopt;
}

std::optional<FileError> SystemFile::SeekToEnd() {
  if (!impl_) return kNotOpen;
  if (!SetFilePointerEx(impl_->handle, LARGE_INTEGER{}, nullptr, FILE_END)) {
    const DWORD error = GetLastError();
    return FileError{FileCause::badSeek, static_cast<long>(error)};
  }
  return std::nullopt;
}

std::optional<FileError> SystemFile::Write(std::string_view bytes) {
  if (!impl_) return kNotOpen;
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(impl_->handle, bytes.data(), chunk, &written, nullptr)) return FromLastError();
    if (written == 0) return FileError{FileCause::diskFull, ERROR_DISK_FULL};
    bytes.remove_prefix(written);
  }
  return std::nullopt;
}

std::optional<FileError> SystemFile::Close() {
  if (!impl_) return std::nullopt;
  const HANDLE h = impl_->handle;
  impl_.reset();
  if (!CloseHandle(h)) return FromLastError();  // closing gives the lock back too
  return std::nullopt;
}

std::optional<FileError> SystemFile::TryLock() {
  if (!impl_) return kNotOpen;
  if (impl_->locked) return std::nullopt;  // the range is ours already
  OVERLAPPED from_start{};
  if (!LockFileEx(impl_->handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                  &from_start)) {
    const DWORD error = GetLastError();
    const int cause = error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION
                          ? FileCause::sharingViolation
                          : FileCause::lockViolation;
    return FileError{cause, static_cast<long>(error)};
  }
  impl_->locked = true;
  return std::nullopt;
}

// Giving back a lock we hold on a handle we hold open cannot fail; closing
// gives it back in any case.
void SystemFile::Unlock() {
  if (!impl_ || !impl_->locked) return;
  OVERLAPPED from_start{};
  UnlockFileEx(impl_->handle, 0, MAXDWORD, MAXDWORD, &from_start);
  impl_->locked = false;
}
