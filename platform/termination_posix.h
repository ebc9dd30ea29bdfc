// POSIX systems only: the descriptor through which a termination request
// (platform/termination.h) wakes the waits of the POSIX backends.
#pragma once

// The read end of a pipe that becomes readable when termination is requested
// and stays readable for ever after (nobody drains it). Every poll() or
// select() of a backend watches it beside its own descriptors. -1 before
// InstallTerminationHandlers, which poll() ignores.
int TerminationWakeDescriptor();
