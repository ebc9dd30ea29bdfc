/*
 * Makes a file appear at its path only when whole. Open creates an unnamed O_TMPFILE in the path's
 * folder, or a uniquely named sibling when that or /proc is missing. Write appends to it, and
 * Commit flushes it and places it with one link or rename. An empty temp_path_ marks an unnamed
 * file, and Commit ends in Discard, leaving the object empty.
 */
#include "ftp/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace {

// For "a/b/f" this gives "a/b", for "f" it gives ".", and for "/f" it gives "/".
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A name beside `path` that no other writer picks: pid, a counter and the clock.
std::string TempNameFor(const std::string& path) {
  // The counter is shared by all objects, so two names made in one process within the same clock
  // tick still differ.
  static std::atomic<unsigned> counter{0};
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return path + ".part-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(static_cast<unsigned long long>(ticks) % 1000000007ULL);
}

void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename is done; a folder that cannot be opened only loses the extra flush
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const std::string& path) {
  Discard();
  if (path.empty() || path.back() == '/') return false;
  path_ = path;
  fd_ = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // Linking an unnamed file needs /proc; without it use a named file.
  if (fd_ >= 0 && ::access("/proc/self/fd", X_OK) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // Another name is tried only while the last one already existed, at most 100 times; any other
  // error gives up.
  for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
    std::string name = TempNameFor(path);
    fd_ = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) temp_path_ = name;
    else if (errno != EEXIST) return false;
  }
  return fd_ >= 0;
}

bool AtomicFile::Write(const char* data, size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd_, data, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    data += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool AtomicFile::LinkUnder(const std::string& name) {
  std::string proc = "/proc/self/fd/" + std::to_string(fd_);
  // AT_SYMLINK_FOLLOW makes the new name refer to the open file itself rather than to the /proc
  // entry.
  return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool AtomicFile::Commit(bool replace) {
  if (fd_ < 0) return false;
  // The contents reach the disk before the path can name them.
  if (::fsync(fd_) != 0) {
    Discard();
    return false;
  }
  bool ok;
  if (temp_path_.empty()) {
    if (!replace) {
      ok = LinkUnder(path_);  // fails when a file is there
    } else {
      // A link cannot replace an existing file, so the unnamed file first gets a free sibling name
      // and is then renamed over the path.
      for (int attempt = 0; attempt < 100 && temp_path_.empty(); ++attempt) {
        std::string name = TempNameFor(path_);
        if (LinkUnder(name)) temp_path_ = name;
        else if (errno != EEXIST) break;
      }
      ok = !temp_path_.empty() && ::rename(temp_path_.c_str(), path_.c_str()) == 0;
      if (ok) temp_path_.clear();
    }
  } else if (!replace) {
    ok = ::link(temp_path_.c_str(), path_.c_str()) == 0;  // fails when a file is there
  } else {
    ok = ::rename(temp_path_.c_str(), path_.c_str()) == 0;
    if (ok) temp_path_.clear();
  }
  if (ok) SyncFolder(FolderOf(path_));
  // After a no-replace link both names hold the file, and this unlinks the temporary one; after a
  // rename, temp_path_ is already empty.
  Discard();
  return ok;
}

void AtomicFile::Discard() {
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
