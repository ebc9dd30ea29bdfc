// The application's message box: modal, OK button only, exclamation icon,
// caption = the application's title. "\r\n" in the text is a line break.
#pragma once

#include "platform/types.h"

// Shows `text` and returns IDOK once the user has closed the box (OK, Enter,
// Esc or the close box). The box is owned by the main window, failing that by
// the active window, which cannot be used while the box is open. Without a
// display the caption and text go to standard error and IDOK comes at once.
// Throws TerminationException instead of showing the box, or once the box has
// closed, when termination is requested (platform/termination.h): the box
// then closes at once.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT help_context = 0);
// The same with string `string_id` of the string table; a missing string shows
// an empty box.
int AfxMessageBox(UINT string_id, UINT type = MB_OK, UINT help_context = (UINT)-1);
