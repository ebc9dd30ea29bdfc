// The system's windows seen from outside the window layer, for the tests of
// the Win32 window backend: what a user or another program does to them and
// what the system says about them. Windows only
// (tests/support/thread_windows_win32.cc); plain types, so that tests that
// use the layer's headers can include it. A window is its handle as a number.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

using SystemWindow = uintptr_t;

// The visible top-level window with exactly this caption, of any thread of
// this process (tests running side by side show the same captions); 0 when
// there is none.
SystemWindow FindVisibleWindow(const std::string& caption);
// Waits up to `limit` for it.
SystemWindow WaitForVisibleWindow(const std::string& caption, std::chrono::milliseconds limit);

SystemWindow OwnerOf(SystemWindow window);
bool IsWindowEnabledNow(SystemWindow window);
bool IsForegroundWindow(SystemWindow window);
bool WindowExists(SystemWindow window);

// What a user's key press or click leaves in the thread's queue: posted
// WM_KEYDOWN and WM_KEYUP of virtual key `key` (VK_RETURN 13, VK_ESCAPE 27),
// or a left click (WM_LBUTTONDOWN and WM_LBUTTONUP) in the client area.
void PostKey(SystemWindow window, int key);
void PostClick(SystemWindow window);
// Asks the window to close as its close box does (WM_SYSCOMMAND, SC_CLOSE).
void PostCloseBox(SystemWindow window);
// Presses the OK button of a message box.
void PressOk(SystemWindow box);
// Whether keyboard or mouse messages, from the user or posted, wait in the
// calling thread's queue. Like every look at the queue, it answers the
// messages other threads have sent.
bool InputQueued();

// Marks the whole window for painting, and whether a part of it is so marked.
void InvalidateWindow(SystemWindow window);
bool PaintPending(SystemWindow window);

// Sends a message (WM_NULL) to `window` from another thread, as the system
// and other programs do; it is answered only when the window's thread looks
// at its messages. Started by the constructor, waited for by Answered.
class SentMessage {
 public:
  explicit SentMessage(SystemWindow window);
  ~SentMessage();
  SentMessage(const SentMessage&) = delete;
  SentMessage& operator=(const SentMessage&) = delete;
  // Whether the message has been answered, waiting up to `limit`.
  bool Answered(std::chrono::milliseconds limit);

 private:
  struct Thread;
  Thread* thread_;
};

// Sends WM_SETCURSOR to the window as the system does when the mouse moves
// over its client area, the cursor set to the arrow first; whether the window
// answered it itself and the cursor is now the hourglass.
bool AnswersSetCursorWithHourglass(SystemWindow window);
