#include "platform/process.h"

#include <unistd.h>

#include <csignal>

#include "platform/winapp.h"

// The system passes the arguments split; joining them back is all that can be
// recovered of the line the host wrote.
std::string ProcessCommandLine(int argc, const char* const* argv) {
  return CommandLineText(argc, argv);
}

std::string ExecutableFilePath(const char* argv0) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, static_cast<size_t>(n));
  return argv0 ? argv0 : "";
}

// A write to a closed socket or pipe raises SIGPIPE, whose default ends the
// process; ignored, the write fails with EPIPE instead.
void SurvivePeersThatGoAway() { std::signal(SIGPIPE, SIG_IGN); }
