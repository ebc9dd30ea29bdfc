// Windows on the console: the backend for when no display can be opened, and
// the Windows build's until it has dialogs of its own. Texts go to standard
// error, and modal windows end at once as if OK had been pressed.
//
// [X] Dialogs from templates: the caption and the static texts are written
//     once, on first showing; a static text that changes while the window is
//     shown is written again
// [X] Control texts kept and read back, so data exchange works as on a display
// [X] Modal dialogs end at once with OK (then Cancel, should OK leave them open)
// [X] Message boxes: "caption: text" on standard error, confirmed at once
// [ ] Buttons, icons, painting, focus, minimising, the wait cursor: nothing to
//     show them on
// [ ] Input of any kind; an active window (message boxes have no owner)
#pragma once

#include "platform/window_backend.h"

// The console backend; it is always there and never loses its display.
WindowBackend& ConsoleBackend();
