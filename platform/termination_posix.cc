// Termination on POSIX systems: SIGTERM, SIGINT and SIGHUP, through a
// self-pipe. The handler only records the request and writes one byte, both
// async-signal-safe; the waits see the pipe readable and end.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/termination.h"
#include "platform/termination_posix.h"

namespace {

std::atomic<int> g_wake_read{-1};
std::atomic<int> g_wake_write{-1};

void OnTerminationSignal(int signal_number) {
  const int saved = errno;
  RequestTermination(128 + signal_number);
  errno = saved;
}

}  // namespace

int TerminationWakeDescriptor() { return g_wake_read.load(); }

void WakeTerminationWaiters() {
  const int fd = g_wake_write.load();
  if (fd < 0) return;
  const char byte = 1;
  // One byte is enough and the pipe is never drained: a full pipe (signals
  // by the thousand) is as readable as one holding a single byte.
  ssize_t ignored = ::write(fd, &byte, 1);
  (void)ignored;
}

void InstallTerminationHandlers() {
  if (g_wake_read.load() >= 0) return;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    // Without the pipe the handlers still record the request; waits then
    // notice it only when they end or are interrupted by the signal itself.
    fds[0] = fds[1] = -1;
  }
  g_wake_read.store(fds[0]);
  g_wake_write.store(fds[1]);

  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Calls that are not waits (file writes, the toolkit's own) go on after
  // the handler; poll() and select() return EINTR regardless, and every
  // wait of ours retries them with the pipe in its set.
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction before {};
    if (::sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
      continue;  // started ignoring it (nohup, a background job): it stays ignored
    ::sigaction(signal_number, &action, nullptr);
  }
}
