// Termination signals on POSIX systems. A request cannot be taken back, so
// each case runs in a child process of its own (a death test).
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/termination.h"
#include "platform/termination_posix.h"

namespace {

// Whether the wake descriptor is readable right now.
bool WakeReadable() {
  pollfd p{TerminationWakeDescriptor(), POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

class TerminationSignalDeathTest : public testing::TestWithParam<int> {};

// Each signal is recorded with the exit code shells expect, 128 + its
// number; a later signal changes nothing; the process lives on, and every
// wait can see the request through the descriptor, now and later.
TEST_P(TerminationSignalDeathTest, IsRecordedAndWakesTheWaits) {
  const int signal_number = GetParam();
  EXPECT_EXIT(
      {
        InstallTerminationHandlers();
        if (TerminationRequested() || TerminationExitCode() != 0 || WakeReadable()) _exit(1);
        raise(signal_number);
        raise(signal_number == SIGTERM ? SIGINT : SIGTERM);
        if (!TerminationRequested() || !WakeReadable() || !WakeReadable()) _exit(2);
        try {
          ThrowIfTerminationRequested();
          _exit(3);
        } catch (const TerminationException&) {
        }
        _exit(TerminationExitCode());
      },
      testing::ExitedWithCode(128 + signal_number), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalDeathTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Started with a signal ignored (nohup, a background job), the process keeps
// ignoring it.
TEST(TerminationSignalDeathTest, ASignalIgnoredAtStartStaysIgnored) {
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);
        InstallTerminationHandlers();
        raise(SIGHUP);
        _exit(TerminationRequested() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
