// Termination on Windows: the console's control events and the end of the
// user's session.
//
// Supports:
//  - Ctrl-C, Ctrl-Break, the console closed, log-off and shut-down, through
//    SetConsoleCtrlHandler. A program of the windows subsystem gets them only
//    while it is attached to a console; the system delivers each on a thread
//    of its own. A process started with Ctrl-C ignored (a new process group)
//    keeps ignoring it, as a POSIX process keeps a signal ignored at start;
//    Wine 8 then drops the other events too.
//  - The end of the session as a windowed program learns it: the system
//    sends WM_QUERYENDSESSION and WM_ENDSESSION only to top-level windows, so
//    the backend keeps a hidden one of its own, on a thread of its own, which
//    answers whatever the main thread is waiting for. WM_QUERYENDSESSION is
//    granted (the run can always end at once); WM_ENDSESSION(TRUE) is the
//    request, WM_ENDSESSION(FALSE) (the end was called off) is nothing.
// Exit codes: platform/termination_win32.h.
//
// After some handlers return the system may end the process at any moment:
// the console closed, log-off and shut-down, and WM_ENDSESSION(TRUE). Those
// handlers record the request, which every wait sees within its next slice
// (the waits of the Windows backends poll in slices, so the wake-up below
// only has to record), and then hold the system back until the process ends
// on its own (the run has posted its one message by then), at most
// kEndRequestGraceMs. The main thread ends the process with ExitProcess,
// which ends a handler still waiting. Meanwhile the waiting handler answers
// the messages other threads send to its thread, so that nothing the main
// thread does on its way out can wait on it.
//
// Leaves out: a window without a display (Wine without X): the session's end
// is then not seen, and the console events still are.
#include <windows.h>

#include "platform/termination.h"
#include "platform/termination_win32.h"

namespace {

const wchar_t kWindowClass[] = L"FendorinEndOfSession";

int ExitCodeOfRequest(bool logoff) { return logoff ? 129 : 143; }

// Holds the system back after an end request whose handler's return lets it
// end the process: until the process has ended on its own, or the grace has
// passed. Serves the messages sent to this thread meanwhile.
void HoldUntilEnded() {
  const ULONGLONG deadline = GetTickCount64() + kEndRequestGraceMs;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return;
    const DWORD r = MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_SENDMESSAGE);
    if (r == WAIT_TIMEOUT || r == WAIT_FAILED) return;
    MSG m;
    // Looking at the queue is what delivers sent messages; posted ones wait.
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  RequestTermination(ExitCodeOfConsoleEvent(event));
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) HoldUntilEnded();
  return TRUE;  // handled: the system's own handler would end the process at once
}

LRESULT CALLBACK EndOfSessionProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wparam) {
        RequestTermination(ExitCodeOfEndSession(static_cast<long long>(lparam)));
        HoldUntilEnded();
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// How long start-up waits for the hidden window at most.
constexpr DWORD kWindowReadyWaitMs = 5000;

// The thread of the hidden window: creates it, says so through `ready` (an
// event), and serves it until the process ends. Without a window (no
// display) the thread just ends.
DWORD WINAPI EndOfSessionThread(void* ready) {
  WNDCLASSW c{};
  c.lpfnWndProc = EndOfSessionProc;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = kWindowClass;
  // Top-level (no parent, not a message-only window: those get no end of the
  // session), never shown, and no button on the task bar.
  const HWND window = RegisterClassW(&c) ? CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0,
                                                           nullptr, nullptr, c.hInstance, nullptr)
                                         : nullptr;
  SetEvent(static_cast<HANDLE>(ready));
  if (!window) return 1;
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  return 0;
}

}  // namespace

int ExitCodeOfConsoleEvent(unsigned long event) {
  switch (event) {
    case CTRL_C_EVENT:
      return 130;
    case CTRL_BREAK_EVENT:
      return 131;
    case CTRL_CLOSE_EVENT:
      return 129;
    case CTRL_LOGOFF_EVENT:
      return ExitCodeOfRequest(true);
    default:  // CTRL_SHUTDOWN_EVENT, and any later one
      return ExitCodeOfRequest(false);
  }
}

int ExitCodeOfEndSession(long long lparam) {
  return ExitCodeOfRequest((static_cast<unsigned long long>(lparam) & ENDSESSION_LOGOFF) != 0);
}

// Every wait of the Windows backends asks TerminationRequested between
// slices of at most 50 ms: recording the request is all it takes.
void WakeTerminationWaiters() {}

void InstallTerminationHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // No thread (no memory left for one): the session's end then goes
  // unnoticed, which is no reason to keep the program from its run.
  // Start-up waits until the window is there: the session may end from the
  // first moment on, and a process that ends while the thread is still
  // making its window can be torn down mid-call (Wine then reports an error
  // and changes the exit code). After a wait that gave up the event stays
  // open: the thread may still set it.
  const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!ready) return;
  const HANDLE thread =
      CreateThread(nullptr, 64 * 1024, EndOfSessionThread, ready, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread || WaitForSingleObject(ready, kWindowReadyWaitMs) == WAIT_OBJECT_0) CloseHandle(ready);
  if (thread) CloseHandle(thread);
}
