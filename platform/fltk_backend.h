// Windows on X11 through FLTK 1.3: the display backend of the X11 build, and
// the only place that talks to X and FLTK (platform/fltk_backend_x11.cc).
//
// [X] Dialogs from templates: caption, static texts (left or centred, wrapped
//     at word boundaries, clipped), push buttons; laid out in dialog units of
//     the measured dialog font, centred on the screen
// [X] Modal loops (dialogs and message boxes) that keep the other windows
//     from input; modeless windows that need no event loop: every change is
//     on the screen when the call returns
// [X] Keys: Enter presses the focused button, failing that OK; Esc and the
//     close box cancel; the focus starts on the first tab stop
// [X] Message boxes: exclamation icon, text wrapped at five eighths of the
//     screen's width, OK button
// [X] Window icons, painting hooks (default painting, drawing an icon), the
//     minimised state
// [X] What window managers read: WM_CLASS from the application title, the
//     program's icon on every window that has none of its own, a fixed size
//     and no minimise or maximise box (Motif hints), message boxes kept
//     above their owner
// [X] The wait cursor over every shown window, and over windows shown while
//     it is on
// [X] A lost X server: the windows go quiet and the run goes on; new windows
//     go to the console
// [X] Bounded waits that a termination request ends at once: the display's
//     answer (10 s, then the console), a window's first expose (3 s, then
//     the program goes on), the modal loops
// [ ] The template's font (8 pt "MS Sans Serif" is drawn in DejaVu Sans at
//     11 pixels) and its window position
// [ ] Other control classes (edit fields, lists, check boxes), keyboard
//     mnemonics, message-box buttons other than OK and icons other than the
//     exclamation mark
// [ ] A message loop of its own (only modal loops run)
#pragma once

#include <memory>

#include "platform/window_backend.h"

// Opens the display that DISPLAY names and hands it to FLTK; null when there
// is none, the server does not answer within a time limit, or too little
// memory is left to load the fonts safely.
std::unique_ptr<WindowBackend> OpenFltkBackend();
