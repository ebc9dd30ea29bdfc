// Posting on POSIX systems: one datagram to the host window's socket in the
// user's window-station folder.
#include "platform/post_message.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/termination.h"
#include "platform/termination_posix.h"

static_assert(kSocketPathCapacity == sizeof(sockaddr_un{}.sun_path));

std::string CurrentHostWindowFolder() {
  return HostWindowFolder(std::getenv("XDG_RUNTIME_DIR"), geteuid());
}

bool IsPrivateFolder(uint32_t mode, uint32_t owner, uint32_t euid) {
  return S_ISDIR(mode) && owner == euid && (mode & 077) == 0;
}

bool FolderIsPrivate(const std::string& folder) {
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0) return false;
  return IsPrivateFolder(st.st_mode, st.st_uid, geteuid());
}

namespace {

// Sends one datagram on the connected socket `fd`. A full queue (a host busy
// for a moment) is waited on for room, up to kFullQueueWait; a host that does
// not read its queue for that long loses the message, as it would without the
// wait. A termination request ends the wait after one more try.
BOOL SendWithinFullQueueWait(int fd, const uint8_t* bytes, size_t size) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + kFullQueueWait;
  for (;;) {
    // MSG_DONTWAIT: the wait below is the only one, and it is bounded.
    const ssize_t sent = send(fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(size)) return TRUE;
    if (sent < 0 && errno == EINTR) continue;
    if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return FALSE;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || TerminationRequested()) return FALSE;
    pollfd waits[2] = {{fd, POLLOUT, 0}, {TerminationWakeDescriptor(), POLLIN, 0}};
    poll(waits, 2, static_cast<int>(left.count()) + 1);  // ready, timed out or interrupted: try again
  }
}

}  // namespace

// Every failure below ends in FALSE and nothing else: posting tells the poster
// only whether the message was queued, and the update run does not even look.
BOOL PostMessageToFolder(const std::string& folder, HWND hwnd, UINT message, WPARAM wparam,
                         LPARAM lparam) {
  if (hwnd == 0) return FALSE;  // no target window
  if (!FolderIsPrivate(folder)) return FALSE;
  std::optional<std::string> path = HostWindowSocketPath(folder, hwnd);
  if (!path) return FALSE;

  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  path->copy(addr.sun_path, path->size());

  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return FALSE;
  // Connected, the socket can be polled for room in the window's queue.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return FALSE;  // no such window
  }
  std::array<uint8_t, kPostedMessageSize> bytes = EncodeMessage({hwnd, message, wparam, lparam});
  const BOOL queued = SendWithinFullQueueWait(fd, bytes.data(), bytes.size());
  close(fd);
  return queued;
}

bool DeliverMessage(const PostedMessage& m) {
  return PostMessageToFolder(CurrentHostWindowFolder(), m.hwnd, m.message, m.wParam, m.lParam);
}
