#include "platform/helper_thread_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
#include <thread>

#include "platform/termination.h"
#include "platform/termination_posix.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the caller and the helper share. Whichever lets go last closes the
// pipe, so a helper left behind still has somewhere to say it is done.
struct Helper {
  std::function<void()> work;
  std::atomic<bool> returned{false};  // set before the byte goes into the pipe
  int done_read = -1;                 // readable once `work` has returned
  int done_write = -1;

  ~Helper() {
    if (done_read >= 0) ::close(done_read);
    if (done_write >= 0) ::close(done_write);
  }
};

// The helper's thread, started on `helper`; false when none could be had.
bool Start(const std::shared_ptr<Helper>& helper) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  helper->done_read = fds[0];
  helper->done_write = fds[1];
  try {
    std::thread([helper] {
      helper->work();
      helper->returned.store(true, std::memory_order_release);
      const char byte = 1;
      ssize_t ignored = ::write(helper->done_write, &byte, 1);  // the pipe cannot be full: one byte, once
      (void)ignored;
    }).detach();
  } catch (const std::exception&) {  // std::system_error: no thread for lack of memory
    return false;
  }
  return true;
}

// Milliseconds for poll() until `deadline`: -1 for none, never negative.
int PollTimeout(Clock::time_point deadline) {
  if (deadline == Clock::time_point::max()) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
}

}  // namespace

HelperWait RunOnHelperThread(std::function<void()> work, std::chrono::milliseconds limit) {
  ThrowIfTerminationRequested();
  std::shared_ptr<Helper> helper;
  try {
    helper = std::make_shared<Helper>();
  } catch (const std::bad_alloc&) {
    return HelperWait::kNoThread;
  }
  helper->work = std::move(work);
  if (!Start(helper)) return HelperWait::kNoThread;

  const Clock::time_point now = Clock::now();
  const Clock::time_point deadline =
      limit >= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now)
          ? Clock::time_point::max()
          : now + limit;
  for (;;) {
    pollfd waits[2] = {{helper->done_read, POLLIN, 0}, {TerminationWakeDescriptor(), POLLIN, 0}};
    const int ready = ::poll(waits, 2, PollTimeout(deadline));
    ThrowIfTerminationRequested();
    if (helper->returned.load(std::memory_order_acquire)) return HelperWait::kReturned;
    if (ready == 0 && Clock::now() >= deadline) return HelperWait::kTimedOut;
    // Interrupted by a signal that asked for nothing, or woken early: wait on.
  }
}
