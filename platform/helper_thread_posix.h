// POSIX systems only: waiting for a call that has no time limit of its own
// and that no signal interrupts (a name look-up in the system's resolver,
// opening the X display), so that a termination request (platform/
// termination.h) still ends the wait at once. The call runs on a helper
// thread; the caller waits for its end and for the termination pipe together.
#pragma once

#include <chrono>
#include <functional>

enum class HelperWait {
  kReturned,  // `work` has returned
  kTimedOut,  // the limit passed first
  kNoThread,  // no helper thread could be had (memory ran out): `work` never ran
};

// Runs `work` on a helper thread of its own and waits until it has returned
// or `limit` has passed. A termination request ends the wait at once with
// TerminationException, also one made before the call (`work` then never
// starts). A helper that has not returned when the wait ends is left behind
// to finish on its own, unseen: `work` must own whatever it touches (what it
// shares with the caller, by shared_ptr) and must not throw.
HelperWait RunOnHelperThread(std::function<void()> work,
                             std::chrono::milliseconds limit = std::chrono::milliseconds::max());
