// Requests from the system to end the process: on POSIX systems the signals
// SIGTERM, SIGINT and SIGHUP (platform/termination_posix.cc); on Windows the
// console's control events and the end of the user's session.
//
// A request does not end the process where it stands. It is recorded, and
// every wait of the program watches for it: a wait that sees it (or starts
// after it) throws TerminationException at once. The update run then ends as
// any unexpected failure ends it (its one message says it failed), a modal
// loop ends as if cancelled, and start-up returns TerminationExitCode() as the
// exit code of the process.
//
// What a backend must do: InstallTerminationHandlers hooks the system's
// requests to RequestTermination, and WakeTerminationWaiters makes every wait
// of that backend return at once, now and in every later wait (POSIX: a pipe
// that becomes readable and stays so; a backend whose waits poll in short
// slices may leave it empty and ask TerminationRequested between slices).
#pragma once

// Hooks the system's requests to end the process. Once, at start-up, before
// the first wait. On POSIX systems a signal the process was started with
// ignored (nohup) stays ignored.
void InstallTerminationHandlers();

// Records a request to end the process with `exit_code` (the first request's
// code is kept) and wakes every wait. Safe in a signal handler and on any
// thread.
void RequestTermination(int exit_code);

// Whether a request has come.
bool TerminationRequested();

// The exit code the first request asked for (128 + the signal's number on
// POSIX systems); 0 when none has come.
int TerminationExitCode();

// Thrown by a wait that sees a request. On purpose neither a failure of the
// internet layer nor of a file, nor a std::exception: no handler of an
// ordinary failure takes it, only the update run's last resort.
class TerminationException {};

// Throws TerminationException once a request has come.
void ThrowIfTerminationRequested();

// Defined by the backend: makes every wait return, now and later (called by
// RequestTermination, from a signal handler too).
void WakeTerminationWaiters();
