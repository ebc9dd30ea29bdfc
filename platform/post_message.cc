/*
 * Turns a post into a call to DeliverMessage, and builds the names and wire bytes shared by
 * posters and host windows. A host window's socket lives in a per-user folder under a name made of
 * its handle, and a message travels as four little-endian 32-bit words.
 */
#include "platform/post_message.h"

#include <cstdio>

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd == 0) return FALSE;  // no target window
  return DeliverMessage({hwnd, message, wparam, lparam}) ? TRUE : FALSE;
}

std::string HostWindowFolder(const char* xdg_runtime_dir, uint32_t uid) {
  // Only an absolute XDG_RUNTIME_DIR is used. Trailing slashes are dropped, so "/run/x/" gives
  // "/run/x/hwnd" and "/" gives "/hwnd"; otherwise "/tmp/hwnd-" plus the uid is used.
  if (xdg_runtime_dir && xdg_runtime_dir[0] == '/') {
    std::string base = xdg_runtime_dir;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base == "/") base.clear();
    return base + "/hwnd";
  }
  return "/tmp/hwnd-" + std::to_string(uid);
}

std::string HostWindowSocketName(uint32_t hwnd) {
  char name[9];
  std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(hwnd));
  return name;
}

std::optional<std::string> HostWindowSocketPath(const std::string& folder, uint32_t hwnd) {
  std::string path = folder + "/" + HostWindowSocketName(hwnd);
  // The path must be shorter than the capacity, leaving room for its terminating NUL.
  if (path.size() >= kSocketPathCapacity) return std::nullopt;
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
