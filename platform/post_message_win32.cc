// Posting on Windows: PostMessageA to the host's window.
//
// Supports: handles as "/w:" gives them, whose low 16 bits Windows resolves
// to the window; wParam as the signed 32-bit value the host reads, widened
// to the poster's WPARAM by sign extension as a cast does (-1 arrives as
// 0xFFFFFFFF from a 32-bit program, as all 64 bits set from a 64-bit one).
// Leaves out: the window-station folder of POSIX systems, and the handle
// 0xFFFF, which Windows reads as HWND_BROADCAST: the message would go to
// every top-level window of the desktop, none of which asked for it.
#include <windows.h>

#include "platform/posted_message.h"

bool DeliverMessage(const PostedMessage& m) {
  if (m.hwnd == 0 || m.hwnd == 0xFFFF) return false;
  const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(m.hwnd));
  const WPARAM wparam = static_cast<WPARAM>(static_cast<INT_PTR>(static_cast<int32_t>(m.wParam)));
  return PostMessageA(window, m.message, wparam, static_cast<LPARAM>(m.lParam)) != 0;
}
