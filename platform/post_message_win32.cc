// Posting on Windows: PostMessageA to the host's window.
//
// Supports: handles as "/w:" gives them, whose low 16 bits Windows resolves
// to the window; wParam as the signed 32-bit value the host reads, widened
// to the poster's WPARAM by sign extension as a cast does (-1 arrives as
// 0xFFFFFFFF from a 32-bit program, as all 64 bits set from a 64-bit one);
// a full queue (ERROR_NOT_ENOUGH_QUOTA: a host that has not read its queue
// for a while) tried again every 10 ms up to kFullQueueWait, or until a
// termination request, after which it is tried once more.
// Leaves out: the window-station folder of POSIX systems, and the handle
// 0xFFFF, which Windows reads as HWND_BROADCAST: the message would go to
// every top-level window of the desktop, none of which asked for it.
#include <windows.h>

#include <algorithm>
#include <chrono>

#include "platform/post_message_win32.h"
#include "platform/posted_message.h"
#include "platform/termination.h"

namespace {

bool PostToWindow(const PostedMessage& m, unsigned long* error) {
  const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(m.hwnd));
  const WPARAM wparam = static_cast<WPARAM>(static_cast<INT_PTR>(static_cast<int32_t>(m.wParam)));
  if (PostMessageA(window, m.message, wparam, static_cast<LPARAM>(m.lParam))) return true;
  *error = GetLastError();
  return false;
}

QueueAttempt g_attempt = PostToWindow;

// The queue offers nothing to wait on for room: look again after this.
constexpr std::chrono::milliseconds kFullQueueRetry{10};

}  // namespace

void SetQueueAttemptForTesting(QueueAttempt attempt) { g_attempt = attempt ? attempt : PostToWindow; }

bool DeliverMessage(const PostedMessage& m) {
  if (m.hwnd == 0 || m.hwnd == 0xFFFF) return false;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + kFullQueueWait;
  for (;;) {
    unsigned long error = 0;
    if (g_attempt(m, &error)) return true;
    if (error != ERROR_NOT_ENOUGH_QUOTA) return false;  // no such window, or not ours to post to
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || TerminationRequested()) return false;
    Sleep(static_cast<DWORD>(std::min(left, kFullQueueRetry).count()));
  }
}
