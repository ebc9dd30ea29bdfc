#include "platform/post_message.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

std::string HostWindowFolder(const char* xdg_runtime_dir, uint32_t uid) {
  if (xdg_runtime_dir && xdg_runtime_dir[0] == '/') {
    std::string base = xdg_runtime_dir;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base == "/") base.clear();
    return base + "/hwnd";
  }
  return "/tmp/hwnd-" + std::to_string(uid);
}

std::string CurrentHostWindowFolder() {
  return HostWindowFolder(std::getenv("XDG_RUNTIME_DIR"), geteuid());
}

std::string HostWindowSocketName(HWND hwnd) {
  char name[9];
  std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(hwnd));
  return name;
}

bool IsPrivateFolder(uint32_t mode, uint32_t owner, uint32_t euid) {
  return S_ISDIR(mode) && owner == euid && (mode & 077) == 0;
}

bool FolderIsPrivate(const std::string& folder) {
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0) return false;
  return IsPrivateFolder(st.st_mode, st.st_uid, geteuid());
}

std::optional<std::string> HostWindowSocketPath(const std::string& folder, HWND hwnd) {
  std::string path = folder + "/" + HostWindowSocketName(hwnd);
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return std::nullopt;
  return path;
}

std::array<uint8_t, kPostedMessageSize> EncodeMessage(const PostedMessage& m) {
  std::array<uint8_t, kPostedMessageSize> bytes{};
  const uint32_t words[4] = {m.hwnd, m.message, m.wParam, static_cast<uint32_t>(m.lParam)};
  for (size_t w = 0; w < 4; ++w)
    for (size_t b = 0; b < 4; ++b) bytes[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
  return bytes;
}

std::optional<PostedMessage> DecodeMessage(std::string_view bytes) {
  if (bytes.size() != kPostedMessageSize) return std::nullopt;
  uint32_t words[4] = {};
  for (size_t w = 0; w < 4; ++w)
    for (size_t b = 0; b < 4; ++b)
      words[w] |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[w * 4 + b])) << (8 * b);
  return PostedMessage{words[0], words[1], words[2], static_cast<LPARAM>(words[3])};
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

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd == 0) return FALSE;
  return PostMessageToFolder(CurrentHostWindowFolder(), hwnd, message, wparam, lparam);
}
