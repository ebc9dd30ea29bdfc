// Host windows on POSIX systems: a Unix datagram socket bound in the
// window-station folder.
#include "platform/host_window.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "platform/posted_message.h"

struct HostWindow::Impl {
  int fd;
};

HostWindow::HostWindow(std::unique_ptr<Impl> impl, uint32_t handle, std::string path)
    : impl_(std::move(impl)), handle_(handle), path_(std::move(path)) {}

namespace {

// Binds a datagram socket at `path`; the socket, or -1 with errno set.
int BindAt(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  path.copy(addr.sun_path, path.size());
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::unique_ptr<HostWindow> HostWindow::Open(const std::string& folder, std::string* error,
                                             std::optional<uint32_t> handle) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = Errno("cannot create " + folder);
    return nullptr;
  }
  if (!FolderIsPrivate(folder)) {
    *error = folder + " is not a directory of this user closed to others (mode 0700)";
    return nullptr;
  }
  if (handle) {
    std::optional<std::string> path = HostWindowSocketPath(folder, *handle);
    if (*handle == 0 || !path) {
      *error = "no window " + HostWindowSocketName(*handle) + " can exist in " + folder;
      return nullptr;
    }
    int fd = BindAt(*path);
    if (fd < 0) {
      *error = Errno("cannot open window " + *path);
      return nullptr;
    }
    return std::unique_ptr<HostWindow>(
        new HostWindow(std::make_unique<Impl>(Impl{fd}), *handle, *path));
  }

  // A name already taken may belong to a live host or to one that died
  // without cleaning up; either way we pick another rather than remove it,
  // since telling the two apart races with a host starting in parallel.
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<uint32_t> pick(0x0001, 0xFFFF);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    uint32_t h = pick(random);
    std::optional<std::string> path = HostWindowSocketPath(folder, h);
    if (!path) {
      *error = "the folder name " + folder + " is too long for a window socket";
      return nullptr;
    }
    int fd = BindAt(*path);
    if (fd >= 0)
      return std::unique_ptr<HostWindow>(
          new HostWindow(std::make_unique<Impl>(Impl{fd}), h, *path));
    if (errno != EADDRINUSE) {
      *error = Errno("cannot open a window in " + folder);
      return nullptr;
    }
  }
  *error = "no free window handle in " + folder;
  return nullptr;
}

std::unique_ptr<HostWindow> HostWindow::OpenInCurrentFolder(std::string* error) {
  return Open(CurrentHostWindowFolder(), error);
}

HostWindow::~HostWindow() {
  close(impl_->fd);
  unlink(path_.c_str());
}

std::optional<std::string> HostWindow::Receive(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    char buf[64];
    ssize_t n = recv(impl_->fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n >= 0) return std::string(buf, static_cast<size_t>(n));
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      // A broken socket must not turn the caller's wait into a busy loop.
      std::this_thread::sleep_until(deadline);
      return std::nullopt;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{impl_->fd, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()) + 1);
  }
}
