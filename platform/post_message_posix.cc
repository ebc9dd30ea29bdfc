// Posting on POSIX systems: one datagram to the host window's socket in the
// user's window-station folder.
#include "platform/post_message.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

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
  std::array<uint8_t, kPostedMessageSize> bytes = EncodeMessage({hwnd, message, wparam, lparam});
  // MSG_DONTWAIT: a host that does not read its queue must not stall us.
  ssize_t sent = sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  close(fd);
  return sent == static_cast<ssize_t>(bytes.size()) ? TRUE : FALSE;
}

bool DeliverMessage(const PostedMessage& m) {
  return PostMessageToFolder(CurrentHostWindowFolder(), m.hwnd, m.message, m.wParam, m.lParam);
}
