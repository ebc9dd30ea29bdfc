// The connection to the window system. When no display can be opened (DISPLAY
// unset or unreachable), every window falls back to the console.
#pragma once

// Opens the X display and hands it to the toolkit; does nothing on a second call.
void OpenWindowSystem();
void CloseWindowSystem();
// True when windows appear on a display, false on the console fallback.
bool HaveDisplay();
