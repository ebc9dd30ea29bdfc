#include "platform/stdio_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kLockPoll{10};

// Takes the exclusive lock, polling until `wait` has passed. flock locks
// belong to the open file, so two opens in one process exclude each other
// as two processes do.
bool LockWithin(int fd, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLockPoll);
  }
}

}  // namespace

CFileException::CFileException(int cause, long os_error, CString file_name)
    : m_cause(cause), m_lOsError(os_error), m_strFileName(std::move(file_name)) {
  text_ = m_strFileName.str() + ": " +
          (os_error ? std::strerror(static_cast<int>(os_error)) : "file error");
}

int CFileException::OsErrorToCause(int os_error) {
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

CStdioFile::~CStdioFile() {
  if (fd_ >= 0) ::close(fd_);
}

BOOL CStdioFile::Open(const char* name, UINT flags, CFileException* error) {
  auto fail = [&](int cause, int os_error) {
    if (error) *error = CFileException(cause, os_error, CString(name ? name : ""));
    return FALSE;
  };
  if (fd_ >= 0 || !name) return fail(CFileException::genericException, fd_ >= 0 ? 0 : EINVAL);
  int oflags = O_CLOEXEC;
  if (flags & modeReadWrite)
    oflags |= O_RDWR;
  else if (flags & modeWrite)
    oflags |= O_WRONLY;
  else
    return fail(CFileException::genericException, EINVAL);  // reading is not needed here
  if (flags & modeCreate) {
    oflags |= O_CREAT;
    if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
  }
  if (flags & modeAppend) oflags |= O_APPEND;

  int fd;
  do fd = ::open(name, oflags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(CFileException::OsErrorToCause(errno), errno);

  if ((flags & shareExclusive) && !LockWithin(fd, lock_wait_)) {
    const int os_error = errno;
    ::close(fd);
    return fail(os_error == EWOULDBLOCK ? CFileException::sharingViolation
                                        : CFileException::lockViolation,
                os_error);
  }
  fd_ = fd;
  text_mode_ = !(flags & typeBinary);
  name_ = CString(name);
  return TRUE;
}

void CStdioFile::SeekToEnd() {
  if (fd_ < 0) throw CFileException(CFileException::invalidFile, EBADF, name_);
  if (::lseek(fd_, 0, SEEK_END) < 0)
    throw CFileException(CFileException::badSeek, errno, name_);
}

void CStdioFile::WriteString(std::string_view text) {
  if (fd_ < 0) throw CFileException(CFileException::invalidFile, EBADF, name_);
  std::string bytes;
  if (text_mode_) {
    bytes.reserve(text.size() + text.size() / 16);
    for (char c : text) {
      if (c == '\n') bytes += '\r';
      bytes += c;
    }
    text = bytes;
  }
  while (!text.empty()) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw CFileException(CFileException::OsErrorToCause(errno), errno, name_);
    }
    if (n == 0) throw CFileException(CFileException::diskFull, ENOSPC, name_);
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void CStdioFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // close() releases the lock with the file. Its EINTR must not be retried on
  // Linux: the descriptor is gone already.
  if (::close(fd) != 0 && errno != EINTR)
    throw CFileException(CFileException::OsErrorToCause(errno), errno, name_);
}
