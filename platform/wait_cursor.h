// The busy cursor over all of the program's windows.
#pragma once

// Shows (true) or restores (false) the cursor over every window of the program,
// also over windows created while it is on.
void SetWaitCursor(bool on);
// Whether the busy cursor is on now.
bool WaitCursorShown();
