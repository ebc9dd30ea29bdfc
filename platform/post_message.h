// Posting a message to another process's window.
//
// A posted message travels as 16 bytes: four little-endian unsigned 32-bit
// words, handle, message, wParam, lParam (EncodeMessage). On POSIX systems a
// host window is a Unix datagram socket in the user's window-station folder
// (see HostWindowFolder), the socket of handle H named by H in eight lowercase
// hexadecimal digits, and a message is one datagram; the sending is in
// platform/post_message_posix.cc.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

constexpr size_t kPostedMessageSize = 16;

struct PostedMessage {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool operator==(const PostedMessage&) const = default;
};

// Queues `message` for window `hwnd` and returns at once: TRUE when the
// message was handed to the window's queue, FALSE otherwise (handle 0, no
// usable folder, no such window, a full queue). Never blocks, never reports
// anything else: the poster learns nothing beyond the result.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The bytes of one message, and back. Decoding accepts exactly 16 bytes.
std::array<uint8_t, kPostedMessageSize> EncodeMessage(const PostedMessage& m);
std::optional<PostedMessage> DecodeMessage(std::string_view bytes);

// Naming, shared by posting and receiving.

// The window-station folder: `xdg_runtime_dir` + "/hwnd" when that is an
// absolute path (trailing slashes dropped), otherwise "/tmp/hwnd-<uid>". A
// null, empty or relative `xdg_runtime_dir` thus falls back to /tmp.
std::string HostWindowFolder(const char* xdg_runtime_dir, uint32_t uid);

// The socket's file name for a handle: eight lowercase hex digits ("00000a3c").
std::string HostWindowSocketName(HWND hwnd);

// The longest path a Unix socket address holds, its terminator included.
constexpr size_t kSocketPathCapacity = 108;

// The socket path of `hwnd` in `folder`, or nothing when it would not fit in a
// socket address (it is refused, never cut short, since a shortened path
// names another file).
std::optional<std::string> HostWindowSocketPath(const std::string& folder, HWND hwnd);

// The window station of POSIX systems, a folder (post_message_posix.cc).

// PostMessage with the window-station folder given instead of taken from the
// environment.
BOOL PostMessageToFolder(const std::string& folder, HWND hwnd, UINT message, WPARAM wparam,
                         LPARAM lparam);

// The folder for this process: from XDG_RUNTIME_DIR and the effective user.
std::string CurrentHostWindowFolder();

// True when a folder with these lstat fields may carry messages: a real
// directory (not a symlink), owned by `euid`, with no permission for group or
// others. Anyone else able to enter it could plant a socket that receives
// what we post, or could post as the program.
bool IsPrivateFolder(uint32_t mode, uint32_t owner, uint32_t euid);

// Checks the folder itself (lstat, so a symlink is refused) against
// IsPrivateFolder for the effective user.
bool FolderIsPrivate(const std::string& folder);
