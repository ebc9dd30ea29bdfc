#include "platform/system_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>


struct SystemFile::Impl {
  int fd;
};

namespace {

FileError FromErrno(int os_error) { return {SystemErrorCause(os_error), os_error}; }

constexpr FileError kNotOpen{FileCause::invalidFile, EBADF};

}  // namespace

std::string SystemErrorText(long os_error) { return std::strerror(static_cast<int>(os_error)); }

FileError InvalidRequestError() { return {FileCause::genericException, EINVAL}; }

int SystemErrorCause(long os_error) {
  using enum FileCause::Value;
  switch (os_error) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return accessDenied;
    case EBADF: return invalidFile;
    case EWOULDBLOCK: return sharingViolation;
    case ENOLCK: return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    case EIO: return hardIO;
    case ESPIPE:
    case EINVAL: return badSeek;
    default: return genericException;
  }
}

SystemFile::SystemFile() = default;

SystemFile::~SystemFile() {
  if (impl_) ::close(impl_->fd);
}

std::optional<FileError> SystemFile::Open(const char* name, const OpenMode& mode) {
  if (impl_) return FileError{FileCause::genericException, 0};
  if (!name) return InvalidRequestError();
  int oflags = O_CLOEXEC | O_NOCTTY | (mode.read ? O_RDWR : O_WRONLY);
  if (mode.create) oflags |= O_CREAT;
  if (mode.truncate) oflags |= O_TRUNC;
  if (mode.append) oflags |= O_APPEND;
  // O_NONBLOCK: opening a FIFO for writing waits for a reader, without it for
  // ever; with it the open fails at once (no reader) or succeeds, and fstat
  // refuses what it opened.
  if (mode.regular_only) oflags |= O_NONBLOCK;
  int fd;
  do fd = ::open(name, oflags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0 && mode.regular_only && errno == ENXIO) return FileError{FileCause::accessDenied, ENXIO};
  if (fd < 0) return FromErrno(errno);
  if (mode.regular_only) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return FileError{FileCause::accessDenied, EINVAL};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // writes to the file wait as usual
  }
  impl_ = std::make_unique<Impl>(Impl{fd});
  return std::nullopt;
}

std::optional<FileError> SystemFile::SeekToEnd() {
  if (!impl_) return kNotOpen;
  if (::lseek(impl_->fd, 0, SEEK_END) < 0) return FileError{FileCause::badSeek, errno};
  return std::nullopt;
}

std::optional<FileError> SystemFile::Write(std::string_view bytes) {
  if (!impl_) return kNotOpen;
  while (!bytes.empty()) {
    const ssize_t n = ::write(impl_->fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    if (n == 0) return FileError{FileCause::diskFull, ENOSPC};
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return std::nullopt;
}

std::optional<FileError> SystemFile::Close() {
  if (!impl_) return std::nullopt;
  const int fd = impl_->fd;
  impl_.reset();
  // close() releases the lock with the file. Its EINTR must not be retried on
  // Linux: the descriptor is gone already.
  if (::close(fd) != 0 && errno != EINTR) return FromErrno(errno);
  return std::nullopt;
}

// flock locks belong to the open file, not to the process: two opens in one
// process exclude each other as two processes do.
std::optional<FileError> SystemFile::TryLock() {
  if (!impl_) return kNotOpen;
  for (;;) {
    if (::flock(impl_->fd, LOCK_EX | LOCK_NB) == 0) return std::nullopt;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return FileError{FileCause::sharingViolation, errno};
    return FileError{FileCause::lockViolation, errno};
  }
}

// Giving back a lock on a file we hold open fails only for a bad descriptor,
// which IsOpen rules out; closing gives it back in any case.
void SystemFile::Unlock() {
  if (impl_) ::flock(impl_->fd, LOCK_UN);
}
