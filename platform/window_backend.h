// A window backend: what puts the layer's windows in front of the user. The
// window system (platform/window_system.cc) sends every window call to the
// display backend of the build while its display lasts, and to the console
// backend (platform/console_backend.h) otherwise.
#pragma once

#include <memory>
#include <string_view>

#include "platform/window_peer.h"

class WindowBackend {
 public:
  // Closes the display.
  virtual ~WindowBackend() = default;

  // Whether the display went away after it was opened. The windows made on it
  // then do nothing, and the window system sends new ones to the console.
  virtual bool DisplayLost() const = 0;

  // The calls of platform/window_peer.h, as the window system passes them on.
  virtual std::unique_ptr<WindowPeer> CreateWindowPeer(const DialogTemplate& templ,
                                                       WindowEvents& events, WindowPeer* owner) = 0;
  virtual void RunMessageBox(std::string_view caption, std::string_view text,
                             WindowPeer* owner) = 0;
  virtual WindowPeer* ActiveWindow() = 0;
  virtual void SetWaitCursor(bool on) = 0;
  // Handles what the system needs from the windows while the thread waits
  // (see ServeWindowsDuringWait in platform/window_system.h). Backends whose
  // windows need nothing meanwhile keep this default.
  virtual void ServeWindowsDuringWait() {}
};

// Opens the display backend of this build, or null when no display can be
// opened. Defined by the build's display backend: FLTK in the X11 build
// (platform/fltk_backend_x11.cc), the system's dialogs in the Windows build
// (platform/window_backend_win32.cc).
std::unique_ptr<WindowBackend> OpenDisplayBackend();
