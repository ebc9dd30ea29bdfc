/*
 * Reaches this process's windows through the raw Win32 API, with handles passed as integers and
 * cast back. The helpers search by caption, query state, and post input, close and OK messages, as
 * the system or another program would. SentMessage sends WM_NULL from a thread of its own, so a
 * test can see whether the window's thread answers. AnswersSetCursorWithHourglass sends
 * WM_SETCURSOR synchronously and then inspects the cursor.
 */
#include "tests/support/thread_windows.h"

#include <windows.h>

#include <atomic>
#include <thread>

namespace {
HWND H(SystemWindow w) { return reinterpret_cast<HWND>(w); }
SystemWindow W(HWND h) { return reinterpret_cast<SystemWindow>(h); }

// Reaches MatchCaption through the LPARAM of EnumWindows. Its caption is a reference to the
// caller's string, which lives only for that call.
struct CaptionSearch {
  const std::string& caption;
  HWND found = nullptr;
};

// Returning TRUE continues the enumeration and FALSE stops it at the first match. Only 255
// characters of a caption are read, so a longer caption cannot match.
BOOL CALLBACK MatchCaption(HWND hwnd, LPARAM lparam) {
  auto* search = reinterpret_cast<CaptionSearch*>(lparam);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(hwnd)) return TRUE;
  char text[256] = "";
  GetWindowTextA(hwnd, text, sizeof text);
  if (search->caption != text) return TRUE;
  search->found = hwnd;
  return FALSE;
}

}  // namespace

SystemWindow FindVisibleWindow(const std::string& caption) {
  CaptionSearch search{caption};
  EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&search));
  return W(search.found);
}

SystemWindow WaitForVisibleWindow(const std::string& caption, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Looks at least once, even with a zero limit.
  do {
    if (SystemWindow w = FindVisibleWindow(caption)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return 0;
}

SystemWindow OwnerOf(SystemWindow window) { return W(GetWindow(H(window), GW_OWNER)); }
bool IsWindowEnabledNow(SystemWindow window) { return IsWindowEnabled(H(window)); }
bool IsForegroundWindow(SystemWindow window) { return GetForegroundWindow() == H(window); }
bool WindowExists(SystemWindow window) { return IsWindow(H(window)); }

void PostKey(SystemWindow window, int key) {
  // An lParam of 1 is a repeat count of one. 0xC0000001 adds the previous-state and transition
  // bits that a key release carries.
  PostMessageW(H(window), WM_KEYDOWN, static_cast<WPARAM>(key), 1);
  PostMessageW(H(window), WM_KEYUP, static_cast<WPARAM>(key), 0xC0000001);
}

void PostClick(SystemWindow window) {
  // Clicks at client point (10, 10).
  PostMessageW(H(window), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  PostMessageW(H(window), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
}

void PostCloseBox(SystemWindow window) { PostMessageW(H(window), WM_SYSCOMMAND, SC_CLOSE, 0); }
void PressOk(SystemWindow box) { PostMessageW(H(box), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
bool InputQueued() {
  MSG m;
  // PM_NOREMOVE leaves messages queued, so the message loop under test still finds them.
  return PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) ||
         PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
}

void InvalidateWindow(SystemWindow window) { InvalidateRect(H(window), nullptr, TRUE); }
bool PaintPending(SystemWindow window) { return GetUpdateRect(H(window), nullptr, FALSE); }

struct SentMessage::Thread {
  std::atomic<bool> answered{false};
  std::thread thread;
};

// The thread blocks in SendMessageTimeoutW for up to 10 s. The destructor joins it, so a window
// that never answers holds up destruction for that long.
SentMessage::SentMessage(SystemWindow window) : thread_(new Thread) {
  Thread* t = thread_;
  t->thread = std::thread([t, window] {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(H(window), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result)) t->answered = true;
  });
}

SentMessage::~SentMessage() {
  thread_->thread.join();
  delete thread_;
}

bool SentMessage::Answered(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!thread_->answered && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Read once more after the wait, so an answer that arrives at the deadline still counts.
  return thread_->answered;
}

bool AnswersSetCursorWithHourglass(SystemWindow window) {
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  // wParam is the window itself, as when the pointer is over it. A nonzero result means the window
  // handled the message instead of leaving it to default processing.
  const LRESULT answered = SendMessageW(H(window), WM_SETCURSOR, window, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return answered && GetCursor() == wait;
}
