// The receiving side of posted messages: a host window that other programs
// post to (see platform/posted_message.h for the message layout). On POSIX
// systems it is a socket in the window-station folder (host_window_posix.cc).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class HostWindow {
 public:
  // Opens a window in this session's window station, where PostMessage looks
  // (on POSIX systems the folder from XDG_RUNTIME_DIR or /tmp). Null with
  // `*error` filled on failure.
  static std::unique_ptr<HostWindow> OpenInCurrentFolder(std::string* error);

  // POSIX systems only, where a window station is a folder: opens a window in
  // `folder`: creates the folder with mode 0700 when it is missing (its parent
  // must exist), refuses it unless it is private to the effective user (the
  // same test posting makes), then binds the socket of `handle`, or of a free
  // handle in 0x0001..0xFFFF (four hex digits, as the "/w:" option carries)
  // when none is given. Null with `*error` filled on failure; a taken
  // `handle` is a failure too.
  static std::unique_ptr<HostWindow> Open(const std::string& folder, std::string* error,
                                          std::optional<uint32_t> handle = std::nullopt);

  // Closes the window; on POSIX systems the socket's file goes with it.
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // The window handle (HWND) that "/w:" carries.
  uint32_t handle() const { return handle_; }
  // Where the window can be found: the socket's path on POSIX systems.
  const std::string& socket_path() const { return path_; }

  // The next message's bytes, waiting up to `timeout` (0: only what is
  // queued). Nothing when none arrived in time or the receive failed. A
  // datagram longer than 64 bytes comes back cut to 64 bytes, which no
  // decoder accepts.
  std::optional<std::string> Receive(std::chrono::milliseconds timeout);

 private:
  struct Impl;  // the system's side of the window
  HostWindow(std::unique_ptr<Impl> impl, uint32_t handle, std::string path);
  std::unique_ptr<Impl> impl_;
  uint32_t handle_;
  std::string path_;
};
