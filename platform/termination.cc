#include "platform/termination.h"

#include <atomic>

namespace {

// Read and written from signal handlers too, which only lock-free atomics allow.
std::atomic<int> g_exit_code{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void RequestTermination(int exit_code) {
  int none = 0;
  g_exit_code.compare_exchange_strong(none, exit_code == 0 ? 1 : exit_code);
  WakeTerminationWaiters();
}

bool TerminationRequested() { return g_exit_code.load() != 0; }

int TerminationExitCode() { return g_exit_code.load(); }

void ThrowIfTerminationRequested() {
  if (TerminationRequested()) throw TerminationException();
}
