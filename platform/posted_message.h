// A posted message: its layout, how it reaches the host window's queue, and
// the names of host windows. Plain integer and standard types only, so that a
// backend file can include this beside the system's own headers.
//
// A message travels as 16 bytes: four little-endian unsigned 32-bit words,
// handle, message, wParam, lParam (EncodeMessage). On POSIX systems a host
// window is a Unix datagram socket in the user's window-station folder (see
// HostWindowFolder), the socket of handle H named by H in eight lowercase
// hexadecimal digits, and a message is one datagram
// (platform/post_message_posix.cc). On Windows it is a real window and the
// message goes through the system's PostMessage (post_message_win32.cc).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr size_t kPostedMessageSize = 16;

// The fields are HWND, UINT, WPARAM and LPARAM (platform/types.h).
struct PostedMessage {
  uint32_t hwnd = 0;
  uint32_t message = 0;
  uint32_t wParam = 0;
  int32_t lParam = 0;
  bool operator==(const PostedMessage&) const = default;
};

// How long posting waits for room when the window's queue is full (a host
// that is busy for a moment) before it gives the message up.
constexpr std::chrono::milliseconds kFullQueueWait{2000};

// Hands `m` to the queue of window `m.hwnd` (never 0): true when it was
// queued, false otherwise (no usable window station, no such window, a queue
// that stayed full). Waits only while the queue is full, for room, up to
// kFullQueueWait; a termination request (platform/termination.h) ends that
// wait at once, after one more try. Defined by the system's backend;
// PostMessage (platform/post_message.h) calls it.
bool DeliverMessage(const PostedMessage& m);

// The bytes of one message, and back. Decoding accepts exactly 16 bytes.
std::array<uint8_t, kPostedMessageSize> EncodeMessage(const PostedMessage& m);
std::optional<PostedMessage> DecodeMessage(std::string_view bytes);

// Naming, shared by posting and receiving.

// The window-station folder: `xdg_runtime_dir` + "/hwnd" when that is an
// absolute path (trailing slashes dropped), otherwise "/tmp/hwnd-<uid>". A
// null, empty or relative `xdg_runtime_dir` thus falls back to /tmp.
std::string HostWindowFolder(const char* xdg_runtime_dir, uint32_t uid);

// The socket's file name for a handle: eight lowercase hex digits ("00000a3c").
std::string HostWindowSocketName(uint32_t hwnd);

// The longest path a Unix socket address holds, its terminator included.
constexpr size_t kSocketPathCapacity = 108;

// The socket path of `hwnd` in `folder`, or nothing when it would not fit in a
// socket address (it is refused, never cut short, since a shortened path
// names another file).
std::optional<std::string> HostWindowSocketPath(const std::string& folder, uint32_t hwnd);

// The window station of POSIX systems, a folder (post_message_posix.cc).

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
