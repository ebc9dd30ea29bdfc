// Windows on X11 through FLTK 1.3. The only place that talks to X and FLTK.
#pragma once

#include <memory>
#include <string_view>

#include "platform/window_peer.h"

// Opens the display named by DISPLAY and hands it to FLTK; false when there is none.
bool OpenFltkDisplay();
void CloseFltkDisplay();
// Whether the X server went away after it was opened. The windows made on it
// then do nothing, and new ones go to the console.
bool FltkDisplayLost();

std::unique_ptr<WindowPeer> CreateFltkWindowPeer(const DialogTemplate& templ, WindowEvents& events,
                                                 WindowPeer* owner);
void RunFltkMessageBox(std::string_view caption, std::string_view text, WindowPeer* owner);
WindowPeer* ActiveFltkWindow();
// Puts the busy cursor on (or off) every shown window.
void SetFltkWaitCursor(bool on);
