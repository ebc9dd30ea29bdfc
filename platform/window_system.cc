#include "platform/window_system.h"

#include <exception>

#include "platform/console_backend.h"
#include "platform/window_backend.h"
#include "platform/window_peer.h"

namespace {
bool g_opened = false;
// Owned, and destroyed only by CloseWindowSystem: a process that ends without
// it (exit() from inside a run) leaves the display to the system to close
// rather than closing it while the toolkit's own statics are going away.
WindowBackend* g_display = nullptr;

WindowBackend& Backend() { return HaveDisplay() ? *g_display : ConsoleBackend(); }
}  // namespace

void OpenWindowSystem() {
  if (g_opened) return;
  g_opened = true;
  // A probe that fails (no memory left for its thread, say) means no display:
  // the windows go to the console and start-up goes on to the run.
  try {
    g_display = OpenDisplayBackend().release();
  } catch (const std::exception&) {
    g_display = nullptr;
  }
}

void CloseWindowSystem() {
  delete g_display;
  g_display = nullptr;
  g_opened = false;
}

bool HaveDisplay() { return g_display && !g_display->DisplayLost(); }

std::unique_ptr<WindowPeer> CreateWindowPeer(const DialogTemplate& templ, WindowEvents& events,
                                             WindowPeer* owner) {
  return Backend().CreateWindowPeer(templ, events, owner);
}

void RunMessageBox(std::string_view caption, std::string_view text, WindowPeer* owner) {
  Backend().RunMessageBox(caption, text, owner);
}

WindowPeer* ActiveWindowPeer() { return Backend().ActiveWindow(); }

void ShowWaitCursorOnWindows(bool on) { Backend().SetWaitCursor(on); }

void ServeWindowsDuringWait() {
  if (HaveDisplay()) g_display->ServeWindowsDuringWait();
}
