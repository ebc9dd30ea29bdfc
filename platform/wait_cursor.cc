#include "platform/wait_cursor.h"

#include "platform/fltk_backend.h"
#include "platform/window_system.h"

namespace {
bool g_wait_cursor = false;  // windows shown later look here
}

void SetWaitCursor(bool on) {
  g_wait_cursor = on;
  if (HaveDisplay()) SetFltkWaitCursor(on);
}

bool WaitCursorShown() { return g_wait_cursor; }
