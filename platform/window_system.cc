#include "platform/window_system.h"

#include "platform/console_backend.h"
#include "platform/fltk_backend.h"
#include "platform/window_peer.h"

namespace {
bool g_opened = false;
bool g_display = false;
}  // namespace

void OpenWindowSystem() {
  if (g_opened) return;
  g_opened = true;
  g_display = OpenFltkDisplay();
}

void CloseWindowSystem() {
  if (g_display) CloseFltkDisplay();
  g_display = false;
  g_opened = false;
}

bool HaveDisplay() { return g_display && !FltkDisplayLost(); }

std::unique_ptr<WindowPeer> CreateWindowPeer(const DialogTemplate& templ, WindowEvents& events,
                                             WindowPeer* owner) {
  if (HaveDisplay()) return CreateFltkWindowPeer(templ, events, owner);
  return CreateConsoleWindowPeer(templ, events);
}

void RunMessageBox(std::string_view caption, std::string_view text, WindowPeer* owner) {
  if (HaveDisplay())
    RunFltkMessageBox(caption, text, owner);
  else
    RunConsoleMessageBox(caption, text);
}

WindowPeer* ActiveWindowPeer() { return HaveDisplay() ? ActiveFltkWindow() : nullptr; }
