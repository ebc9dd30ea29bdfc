// wintest: what the end-to-end tests do on the Windows side of a run, under
// Wine or on Windows. Windows only.
//
//   wintest hold FILE SECONDS
//       holds FILE (made when missing) as a writer of ours holds its files:
//       open without delete sharing, so that nobody can delete it, and
//       locked whole with LockFileEx, as a run locks log.txt around its line.
//       Prints "held" once it holds it, then keeps it SECONDS seconds.
//   wintest console-event EVENT PID
//       delivers a console control event to process PID the way the system
//       does: a thread of that process started at the system's CtrlRoutine
//       with the event (EVENT: ctrl-c, ctrl-break, close, logoff, shutdown).
//       After close, logoff and shutdown the system ends the process once its
//       handlers have returned; so does this, with STATUS_CONTROL_C_EXIT as
//       the exit code, when the process has not ended by itself within 2 s.
//   wintest end-session PID [logoff]
//       ends the session for process PID the way the system does:
//       WM_QUERYENDSESSION to each of its top-level windows (in any desktop
//       of the window station), then
//       WM_ENDSESSION (TRUE when all agreed), lParam ENDSESSION_LOGOFF with
//       "logoff", else 0 (shut-down); then, as Windows may and Wine's
//       wineboot does, ends the process with exit code 0 when it has
//       not ended by itself within 2 s.
// Prints what it did on standard output. Exit code 0 when it was done, 1
// when it could not be (no such process, no window, no file), 2 on bad usage.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kReplyWaitMs = 20000;

int Fail(const char* what) {
  std::printf("wintest: %s (error %lu)\n", what, GetLastError());
  return 1;
}

int Hold(const char* file, const char* seconds) {
  const HANDLE h = CreateFileA(file, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail("cannot open the file");
  OVERLAPPED whole{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
    return Fail("cannot lock the file");
  std::printf("held\n");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::atoi(seconds)) * 1000);
  return 0;
}

HANDLE OpenTarget(DWORD pid) {
  return OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION | PROCESS_VM_READ |
                         PROCESS_VM_WRITE | PROCESS_TERMINATE | SYNCHRONIZE,
                     FALSE, pid);
}

// How long a process that is ending by itself may take from its handler's
// end to its own: ExitProcess ends the other threads (the handler's among
// them) before the process itself ends.
constexpr DWORD kOwnEndMs = 2000;

// Ends `process` with `code` unless it ends by itself within kOwnEndMs; says
// which.
void EndUnlessEnded(HANDLE process, UINT code) {
  if (WaitForSingleObject(process, kOwnEndMs) == WAIT_OBJECT_0) {
    DWORD own = 0;
    GetExitCodeProcess(process, &own);
    std::printf("the process ended by itself with %lu\n", own);
    return;
  }
  TerminateProcess(process, code);
  std::printf("the process was ended with %u\n", code);
}

int ConsoleEvent(const char* name, DWORD pid) {
  const struct {
    const char* name;
    DWORD event;
  } kEvents[] = {{"ctrl-c", CTRL_C_EVENT},
                 {"ctrl-break", CTRL_BREAK_EVENT},
                 {"close", CTRL_CLOSE_EVENT},
                 {"logoff", CTRL_LOGOFF_EVENT},
                 {"shutdown", CTRL_SHUTDOWN_EVENT}};
  DWORD event = MAXDWORD;
  for (const auto& e : kEvents)
    if (std::strcmp(e.name, name) == 0) event = e.event;
  if (event == MAXDWORD) return 2;
  // The system's own routine, at the same address in every process of this
  // width (system libraries are mapped alike in all of them).
  HMODULE base = GetModuleHandleW(L"kernelbase.dll");
  auto* routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(base ? base : GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
  if (!routine) return Fail("no CtrlRoutine in this system");
  const HANDLE process = OpenTarget(pid);
  if (!process) return Fail("no such process");
  const HANDLE thread = CreateRemoteThread(process, nullptr, 0, routine,
                                           reinterpret_cast<void*>(static_cast<uintptr_t>(event)), 0, nullptr);
  if (!thread) return Fail("cannot start the handler thread");
  std::printf("event %lu delivered\n", event);
  // The handlers have returned when the thread has (or the process ended).
  const HANDLE both[] = {thread, process};
  WaitForMultipleObjects(2, both, FALSE, kReplyWaitMs);
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) EndUnlessEnded(process, 0xC000013A);
  CloseHandle(thread);
  CloseHandle(process);
  return 0;
}

struct WindowsOf {
  DWORD pid;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
  auto* of = reinterpret_cast<WindowsOf*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // The thread's own desktop is seen twice: as itself and by name.
  if (pid == of->pid && std::find(of->windows.begin(), of->windows.end(), window) == of->windows.end())
    of->windows.push_back(window);
  return TRUE;
}

BOOL CALLBACK CollectDesktopWindows(LPWSTR name, LPARAM data) {
  HDESK desktop = OpenDesktopW(name, 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE);
  if (!desktop) return TRUE;  // one we may not look into: none of the test's
  EnumDesktopWindows(desktop, CollectWindow, data);
  CloseDesktop(desktop);
  return TRUE;
}

int EndSession(DWORD pid, bool logoff) {
  const HANDLE process = OpenTarget(pid);
  if (!process) return Fail("no such process");
  WindowsOf of{pid, {}};
  // Every desktop of the window station, as the system's own ending reaches
  // them all: a program under test may run in a virtual desktop of its own.
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&of));
  EnumDesktopsW(GetProcessWindowStation(), CollectDesktopWindows, reinterpret_cast<LPARAM>(&of));
  if (of.windows.empty()) return Fail("the process has no top-level window");
  const LPARAM lparam = logoff ? ENDSESSION_LOGOFF : 0;
  bool agreed = true;
  for (HWND w : of.windows) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, lparam, SMTO_NORMAL, kReplyWaitMs, &answer) && !answer)
      agreed = false;
  }
  std::printf("%zu window(s) %s\n", of.windows.size(), agreed ? "agreed" : "refused");
  for (HWND w : of.windows) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(w, WM_ENDSESSION, agreed, lparam, SMTO_NORMAL, kReplyWaitMs, &ignored);
  }
  if (agreed) EndUnlessEnded(process, 0);
  CloseHandle(process);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int result = 2;
  if (args.size() == 3 && args[0] == "hold") result = Hold(argv[2], argv[3]);
  if (args.size() == 3 && args[0] == "console-event")
    result = ConsoleEvent(argv[2], static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
  if ((args.size() == 2 || (args.size() == 3 && args[2] == "logoff")) && args[0] == "end-session")
    result = EndSession(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)), args.size() == 3);
  if (result == 2)
    std::fputs("usage: wintest hold FILE SECONDS | console-event EVENT PID | end-session PID [logoff]\n", stderr);
  std::fflush(stdout);
  return result;
}
