// Waiting for a call on a helper thread: its end, a limit, or a termination
// request, whichever comes first; a helper that never returns is left behind.
#include "platform/helper_thread_posix.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/termination.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A gate the test opens: work that waits on it blocks until then.
struct Gate {
  int fds[2] = {-1, -1};
  Gate() { EXPECT_EQ(pipe(fds), 0); }
  ~Gate() {
    Open();
    close(fds[0]);
  }
  void Wait() const {
    char byte;
    (void)!read(fds[0], &byte, 1);
  }
  void Open() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
};

TEST(HelperThread, WaitsForTheWorkAndSeesWhatItDid) {
  auto answer = std::make_shared<int>(0);
  EXPECT_EQ(RunOnHelperThread([answer] {
              std::this_thread::sleep_for(50ms);
              *answer = 42;
            }),
            HelperWait::kReturned);
  EXPECT_EQ(*answer, 42);
}

TEST(HelperThread, GivesUpAtTheLimitAndLeavesTheHelperBehind) {
  auto gate = std::make_shared<Gate>();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(RunOnHelperThread(
                [gate, finished] {
                  gate->Wait();
                  finished->store(true);
                },
                200ms),
            HelperWait::kTimedOut);
  EXPECT_GE(Clock::now() - start, 200ms);
  EXPECT_FALSE(finished->load()) << "the wait ended before the work did";
  gate->Open();  // the helper left behind ends by itself, with what it owns
  for (int i = 0; i < 200 && !finished->load(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(finished->load());
}

// A request cannot be taken back, so the case runs in a child of its own.
// The work would block for an hour: the request ends the wait at once, and a
// later call does not even start its work.
TEST(HelperThreadDeathTest, ATerminationRequestEndsTheWaitAtOnce) {
  EXPECT_EXIT(
      {
        InstallTerminationHandlers();
        std::thread([] {
          std::this_thread::sleep_for(200ms);
          kill(getpid(), SIGTERM);
        }).detach();
        const Clock::time_point start = Clock::now();
        try {
          RunOnHelperThread([] { std::this_thread::sleep_for(1h); });
          _exit(1);
        } catch (const TerminationException&) {
        }
        if (Clock::now() - start > 10s) _exit(2);
        auto started = std::make_shared<std::atomic<bool>>(false);
        try {
          RunOnHelperThread([started] { started->store(true); });
          _exit(3);
        } catch (const TerminationException&) {
        }
        std::this_thread::sleep_for(100ms);
        _exit(started->load() ? 4 : TerminationExitCode());
      },
      testing::ExitedWithCode(128 + SIGTERM), "");
}

}  // namespace
