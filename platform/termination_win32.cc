// Requests to end the process on Windows: none hooked yet. A stand-in that
// lets the Windows build link; the waits of this build poll nothing for it.
#include "platform/termination.h"

void InstallTerminationHandlers() {}
void WakeTerminationWaiters() {}
