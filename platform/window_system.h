// The connection to the window system. When no display can be opened (on X11:
// DISPLAY unset or unreachable, or too little memory to probe it), every
// window falls back to the console. The
// window calls of platform/window_peer.h go to the backend in use.
#pragma once

// Opens the display backend of the build; does nothing on a second call.
void OpenWindowSystem();
void CloseWindowSystem();
// True when windows appear on a display, false on the console fallback.
bool HaveDisplay();
