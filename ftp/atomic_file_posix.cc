// Atomic files on Linux and other POSIX systems. Where the system offers it
// the new file is unnamed (O_TMPFILE): nothing shows in the folder while it is
// written, and nothing is left even when the process is killed; Commit gives
// it its name with linkat() through /proc/self/fd. Without O_TMPFILE or /proc
// it is a uniquely named file beside the path, created with O_EXCL. Either
// way its mode is that of any new file (0666 less the umask) or, when it
// replaces a file, that file's permission bits, owner and group; it is
// fsync()ed before it is put in place with one rename(), and the folder is
// fsync()ed after.
//
// A named new file ("<path>.part-<pid>-<count>-<ticks>", also an unnamed one
// for the moment between its link and the rename) outlives a writer killed
// with it. The writer holds an flock() on its file from the start, so a later
// Open removes exactly the leftovers that no live writer holds: the lock goes
// with the last descriptor, whatever became of the process number.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "ftp/atomic_file.h"

struct AtomicFile::Native {
  std::string path;
  std::string temp_path;  // named only when no unnamed file could be had, or once linked
  int fd = -1;
};

namespace {

constexpr std::string_view kTempMark = ".part-";

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name beside `path` that no other writer picks: pid, a counter and the clock.
std::string TempNameFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return path + std::string(kTempMark) + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(static_cast<unsigned long long>(ticks) % 1000000007ULL);
}

// Whether `entry` is a name TempNameFor gives for a path whose file name is
// `file_name`: that name, ".part-", then three runs of digits joined by "-".
bool IsTempNameOf(std::string_view entry, std::string_view file_name) {
  if (!entry.starts_with(file_name)) return false;
  entry.remove_prefix(file_name.size());
  if (!entry.starts_with(kTempMark)) return false;
  entry.remove_prefix(kTempMark.size());
  for (int run = 0; run < 3; ++run) {
    if (run > 0) {
      if (!entry.starts_with('-')) return false;
      entry.remove_prefix(1);
    }
    size_t digits = 0;
    while (digits < entry.size() && entry[digits] >= '0' && entry[digits] <= '9') ++digits;
    if (digits == 0) return false;
    entry.remove_prefix(digits);
  }
  return entry.empty();
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes `name` in the folder `dir` when it is a regular file that nobody
// holds: its lock is free, so its writer is gone. Anything else stays: a held
// file, a link, a FIFO, a file that cannot be opened or locked.
void RemoveIfUnheld(int dir, const char* name) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // Writable first: a lock over NFS wants a descriptor that may write.
  int fd = ::openat(dir, name, O_RDWR | kFlags);
  if (fd < 0 && errno == EACCES) fd = ::openat(dir, name, O_RDONLY | kFlags);
  if (fd < 0) return;
  struct stat held, named;
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named))
    ::unlinkat(dir, name, 0);
  ::close(fd);  // gives the lock back
}

// Removes what earlier writers of `path` left when they were killed: the
// new files of that path in its folder that no live writer holds.
void RemoveLeftovers(const std::string& path) {
  const std::string file_name = FileNameOf(path);
  DIR* folder = ::opendir(FolderOf(path).c_str());
  if (!folder) return;  // Open fails on its own when the folder cannot take a file
  while (const dirent* entry = ::readdir(folder))
    if (IsTempNameOf(entry->d_name, file_name)) RemoveIfUnheld(::dirfd(folder), entry->d_name);
  ::closedir(folder);
}

// Takes the writer's lock on the new file `fd`, just created as `name`.
// False when `name` no longer is that file: a writer cleaning up took it for
// a leftover between its creation and the lock, and removes it (or has).
bool HoldNamed(int fd, const std::string& name) {
  // A file system without locks has none for a cleaner either, so no
  // cleaner removes the file: it is safe to write unlocked.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 && SameFile(held, named);
}

// The new file replaces the file at `path`: it takes that file's owner and
// group (where the process may give them) and its permission bits. The
// set-user and set-group bits are not carried over to bytes from the
// network. A first download, or a path that holds no regular file, keeps the
// mode of any new file.
void TakeOwnerAndMode(int fd, const std::string& path) {
  struct stat old;
  if (::lstat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
  // Owner first: giving a file away may clear mode bits. An owner the process
  // may not give may still leave a group it may; either refusal leaves the
  // writer's own, which is no reason to fail the download.
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  (void)::fchmod(fd, old.st_mode & 0777);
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
  // A link cannot replace, so the file gets a name of its own first; the lock
  // taken at Open keeps it from any cleaner until the rename.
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
  RemoveLeftovers(path);
  native_.reset(new Native{path, {}, -1});
  Native& n = *native_;
  n.fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // Linking an unnamed file needs /proc; without it use a named file.
  if (n.fd >= 0 && ::access("/proc/self/fd", X_OK) != 0) {
    ::close(n.fd);
    n.fd = -1;
  }
  // Nobody else can reach an unnamed file yet: its lock is granted at once.
  if (n.fd >= 0) ::flock(n.fd, LOCK_EX | LOCK_NB);
  for (int attempt = 0; n.fd < 0 && attempt < 100; ++attempt) {
    std::string name = TempNameFor(path);
    n.fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (n.fd < 0 && errno != EEXIST) break;
    if (n.fd < 0) continue;
    if (HoldNamed(n.fd, name)) {
      n.temp_path = name;
    } else {
      ::close(n.fd);  // its remover unlinks it
      n.fd = -1;
    }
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
  if (replace) TakeOwnerAndMode(n.fd, n.path);
  bool ok = ::fsync(n.fd) == 0 &&
            (n.temp_path.empty() ? PlaceUnnamed(n.fd, n.path, replace, n.temp_path)
                                 : PlaceNamed(n.temp_path, n.path, replace));
  if (ok) SyncFolder(FolderOf(n.path));
  else error_ = std::strerror(errno);
  Discard();
  return ok;
}
