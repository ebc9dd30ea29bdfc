// Atomic files on Linux and other POSIX systems. Where the system offers it
// the new file is unnamed (O_TMPFILE): nothing shows in the folder while it is
// written, and nothing is left even when the process is killed; Commit gives
// it its name with linkat() through /proc/self/fd. Without O_TMPFILE or /proc
// it is a uniquely named file beside the path, created with O_EXCL. Either
// way its mode is that of any new file (0666 less the umask), it is
// fsync()ed before it is put in place with one rename(), and the folder is
// fsync()ed after.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "ftp/atomic_file.h"

struct AtomicFile::Native {
  std::string path;
  std::string temp_path;  // named only when no unnamed file could be had, or once linked
  int fd = -1;
};

namespace {

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A name beside `path` that no other writer picks: pid, a counter and the clock.
std::string TempNameFor(const std::string& path) {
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

bool LinkUnder(int fd, const std::string& name) {
  std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Puts the unnamed file `fd` at `path`.
bool PlaceUnnamed(int fd, const std::string& path, bool replace, std::string& temp_path) {
  if (!replace) return LinkUnder(fd, path);  // fails when a file is there
  // A link cannot replace, so the file gets a name of its own first.
  for (int attempt = 0; attempt < 100 && temp_path.empty(); ++attempt) {
    std::string name = TempNameFor(path);
    if (LinkUnder(fd, name)) temp_path = name;
    else if (errno != EEXIST) return false;
  }
  if (temp_path.empty() || ::rename(temp_path.c_str(), path.c_str()) != 0) return false;
  temp_path.clear();
  return true;
}

// Puts the named file `temp_path` at `path`.
bool PlaceNamed(std::string& temp_path, const std::string& path, bool replace) {
  if (!replace) return ::link(temp_path.c_str(), path.c_str()) == 0;  // fails when a file is there
  if (::rename(temp_path.c_str(), path.c_str()) != 0) return false;
  temp_path.clear();
  return true;
}

}  // namespace

void AtomicFile::Discarder::operator()(Native* native) const {
  if (!native->temp_path.empty()) ::unlink(native->temp_path.c_str());
  if (native->fd >= 0) ::close(native->fd);
  delete native;
}

bool AtomicFile::Open(const std::string& path) {
  Discard();
  error_.clear();
  if (path.empty() || path.back() == '/') {
    error_ = std::strerror(EISDIR);
    return false;
  }
  native_.reset(new Native{path, {}, -1});
  Native& n = *native_;
  n.fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // Linking an unnamed file needs /proc; without it use a named file.
  if (n.fd >= 0 && ::access("/proc/self/fd", X_OK) != 0) {
    ::close(n.fd);
    n.fd = -1;
  }
  for (int attempt = 0; n.fd < 0 && attempt < 100; ++attempt) {
    std::string name = TempNameFor(path);
    n.fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (n.fd >= 0) n.temp_path = name;
    else if (errno != EEXIST) break;
  }
  if (n.fd < 0) {
    error_ = std::strerror(errno);
    Discard();
  }
  return native_ != nullptr;
}

bool AtomicFile::Write(const char* data, size_t n) {
  if (!native_) return false;
  while (n > 0) {
    ssize_t r = ::write(native_->fd, data, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      error_ = std::strerror(r < 0 ? errno : ENOSPC);
      return false;
    }
    data += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool AtomicFile::Commit(bool replace) {
  if (!native_) return false;
  Native& n = *native_;
  bool ok = ::fsync(n.fd) == 0 &&
            (n.temp_path.empty() ? PlaceUnnamed(n.fd, n.path, replace, n.temp_path)
                                 : PlaceNamed(n.temp_path, n.path, replace));
  if (ok) SyncFolder(FolderOf(n.path));
  else error_ = std::strerror(errno);
  Discard();
  return ok;
}
