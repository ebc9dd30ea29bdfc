#include "platform/wait_cursor.h"

#include "platform/window_peer.h"

namespace {
bool g_wait_cursor = false;  // windows shown later look here
}

void SetWaitCursor(bool on) {
  g_wait_cursor = on;
  ShowWaitCursorOnWindows(on);
}

bool WaitCursorShown() { return g_wait_cursor; }
