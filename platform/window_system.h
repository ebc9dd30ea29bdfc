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

// Called by a blocking wait (a socket, say) at least every 50 ms while it
// waits: lets the windows paint and answer the messages the system sends
// them, and drops the user's input to them, so that the system never takes
// them for hung during a long wait. Runs no command of the program's own and
// returns at once; does nothing where windows need no such service (the
// console, and FLTK on X11, whose windows are drawn when they change).
void ServeWindowsDuringWait();
