// Windows only: which exit code each of the system's requests to end gives
// (platform/termination.h). Plain integer types, so that a file can include
// it beside <windows.h>.
//
// The codes are those a POSIX shell shows for the signal that stands for the
// same request there, 128 + its number:
//
//   Ctrl-C                              130   SIGINT
//   Ctrl-Break                          131   SIGQUIT (Ctrl-\, the terminal's other interrupt key)
//   the console window closed           129   SIGHUP (the terminal went away)
//   log-off (console event or session)  129   SIGHUP (the user's session ends)
//   shut-down (console event or session) 143  SIGTERM (what a system sends at shut-down)
#pragma once

// The exit code for console control event `event` (CTRL_C_EVENT ...); 143
// for an event Windows may add later, since it can only be a request to end.
int ExitCodeOfConsoleEvent(unsigned long event);

// The exit code for the end of the session as WM_ENDSESSION's lParam tells
// it: log-off when ENDSESSION_LOGOFF is set, shut-down otherwise.
int ExitCodeOfEndSession(long long lparam);

// How long a handler after whose return the system may end the process at
// once (the console closed, log-off, shut-down, the end of the session)
// holds the system back once it has recorded the request: until the process
// ends on its own, having posted its message, or this much time has passed.
// Windows itself ends a process that takes longer than 5 s.
constexpr unsigned long kEndRequestGraceMs = 5000;
