#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "platform/winapp.h"

namespace {

// Started with standard input, output or error closed (a launcher's "2>&-"),
// the next file or socket opened takes that number, and whatever is written
// to "standard error" goes into it: the console's texts sent to the FTP
// server as commands, status lines written into log.txt. /dev/null takes each
// closed number first. Priority 101 is the first a program may use: this runs
// before the constructor of any static object of ours or of the toolkit, and
// so before anything of the program opens a file or a socket.
__attribute__((constructor(101))) void FillClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is `fd`, since those below it are open by now.
    // Without /dev/null (a bare chroot) the root folder holds the number: it
    // can be neither read nor written, which is all that matters here.
    if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) < 0) ::open("/", O_RDONLY | O_DIRECTORY);
  }
}

}  // namespace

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
