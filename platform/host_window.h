// The receiving side of posted messages: a host window that other programs
// post to (see platform/posted_message.h for the message layout). On POSIX
// systems it is a socket in the window-station folder (host_window_posix.cc);
// on Windows a hidden top-level window of a class of its own, which receives
// what PostMessage sends it (host_window_win32.cc). One host window per
// thread: receiving runs the thread's message loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class HostWindow {
 public:
  // Opens a window in this session's window station, where PostMessage looks
  // (on POSIX systems the folder from XDG_RUNTIME_DIR or /tmp; on Windows the
  // desktop, or a message-only window where no top-level window can be made,
  // as under Wine without an X display). Null with `*error` filled on
  // failure.
  static std::unique_ptr<HostWindow> OpenInCurrentFolder(std::string* error);

#ifndef _WIN32
  // POSIX systems only, where a window station is a folder: opens a window in
  // `folder`: creates the folder with mode 0700 when it is missing (its parent
  // must exist), refuses it unless it is private to the effective user (the
  // same test posting makes), then binds the socket of `handle`, or of a free
  // handle in 0x0001..0xFFFF (four hex digits, as the "/w:" option carries)
  // when none is given. Null with `*error` filled on failure; a taken
  // `handle` is a failure too.
  static std::unique_ptr<HostWindow> Open(const std::string& folder, std::string* error,
                                          std::optional<uint32_t> handle = std::nullopt);
#endif

  // Closes the window; on POSIX systems the socket's file goes with it.
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // The window handle (HWND): on Windows the whole handle, of which "/w:"
  // carries the low 16 bits; on POSIX systems those 16 bits are all there is.
  uint32_t handle() const { return handle_; }
  // Where the window can be found: the socket's path on POSIX systems, empty
  // on Windows.
  const std::string& socket_path() const { return path_; }

  // The next message's bytes, waiting up to `timeout` (0: only what is
  // queued). Nothing when none arrived in time or the receive failed. A
  // datagram longer than 64 bytes comes back cut to 64 bytes, which no
  // decoder accepts. On Windows this runs the thread's message loop: a
  // message posted to this window comes back as EncodeMessage writes it
  // (wParam and lParam cut to their low 32 bits, which is what a host reads),
  // every other message is dispatched.
  std::optional<std::string> Receive(std::chrono::milliseconds timeout);

 private:
  struct Impl;  // the system's side of the window
  HostWindow(std::unique_ptr<Impl> impl, uint32_t handle, std::string path);
  std::unique_ptr<Impl> impl_;
  uint32_t handle_;
  std::string path_;
};
