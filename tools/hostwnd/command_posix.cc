// The hosted command on POSIX systems: fork and exec, waitpid without waiting.
#include "tools/hostwnd/command.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int kForwarded[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t g_forward = 0;
void RememberSignal(int sig) { g_forward = sig; }

void HandleForwardedSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int sig : kForwarded) sigaction(sig, &action, nullptr);
}

}  // namespace

struct HostedCommand::Impl {
  pid_t pid;
};

HostedCommand::HostedCommand(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HostedCommand::~HostedCommand() = default;

unsigned long HostedCommand::ProcessId() const { return static_cast<unsigned long>(impl_->pid); }

std::unique_ptr<HostedCommand> HostedCommand::Start(const std::vector<std::string>& command, std::string* error) {
  std::vector<std::string> args = command;
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  // From here the signals that would end us go to the command instead.
  HandleForwardedSignals(RememberSignal);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    *error = "cannot start " + command[0] + ": " + std::strerror(errno);
    return nullptr;
  }
  if (pid == 0) {
    HandleForwardedSignals(SIG_DFL);
    execvp(argp[0], argp.data());
    std::fprintf(stderr, "hostwnd: cannot start %s: %s\n", argp[0], std::strerror(errno));
    _exit(kHostwndExitNotStarted);
  }
  return std::unique_ptr<HostedCommand>(new HostedCommand(std::make_unique<Impl>(Impl{pid})));
}

std::optional<CommandEnd> HostedCommand::Poll() {
  if (g_forward) {
    kill(impl_->pid, g_forward);
    g_forward = 0;
  }
  int status = 0;
  const pid_t r = waitpid(impl_->pid, &status, WNOHANG);
  if (r == impl_->pid) {
    if (WIFEXITED(status)) return CommandEnd{CommandEnd::kExited, WEXITSTATUS(status)};
    return CommandEnd{CommandEnd::kSignalled, WTERMSIG(status)};
  }
  // A child we can no longer wait for counts as ended, so the host never spins.
  if (r < 0 && errno != EINTR) return CommandEnd{CommandEnd::kExited, kHostwndExitOwnFailure};
  return std::nullopt;
}

void HostedCommand::Kill() { kill(impl_->pid, SIGKILL); }

FILE* OpenReportFile(const std::string& path, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "we");  // close-on-exec: the command never holds it
  if (!f) *error = "cannot write " + path + ": " + std::strerror(errno);
  return f;
}
