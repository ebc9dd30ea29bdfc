/*
 * Starts a child with fork and execvpe, optionally with its stdout and stderr on non-blocking
 * pipes. Drain empties those pipes into strings whenever Wait polls or output is asked for. Wait
 * records the exit status once in status_, and Running, Kill and the destructor all consult it. So
 * a reaped child is never waited for or signalled again.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

Process::Process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  if (options.capture && (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0))
    throw std::runtime_error("pipe failed");
  // The child's environment is this process's, minus env_unset, then plus env_set. A name in both
  // lists ends up set, because removals come first.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    size_t eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& k : options.env_unset) env.erase(k);
  for (const auto& [k, v] : options.env_set) env[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (options.capture) {
      dup2(out[1], 1);
      dup2(err[1], 2);
    }
    // Standard input reads /dev/null, so a child that reads it sees end of file at once.
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    // Exits with 126 when the working folder cannot be entered and 127 when exec fails. Wait
    // reports these like any other exit code.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    // A process group of its own lets Kill signal the child's descendants too.
    setpgid(0, 0);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  if (options.capture) {
    close(out[1]);
    close(err[1]);
    out_fd_ = out[0];
    err_fd_ = err[0];
    // Non-blocking, so Drain's read loop stops as soon as the pipe is empty instead of stalling.
    fcntl(out_fd_, F_SETFL, O_NONBLOCK);
    fcntl(err_fd_, F_SETFL, O_NONBLOCK);
  }
}

Process::~Process() {
  if (!status_) {
    Kill(9);
    Wait(std::chrono::seconds(10));
  }
  if (out_fd_ >= 0) close(out_fd_);
  if (err_fd_ >= 0) close(err_fd_);
}

void Process::Drain() {
  char buf[65536];
  for (auto [fd, s] : {std::pair{out_fd_, &out_}, std::pair{err_fd_, &err_}}) {
    if (fd < 0) continue;
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      s->append(buf, static_cast<size_t>(n));
    }
  }
}

std::optional<int> Process::Wait(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!status_) {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      // A child ended by a signal gives 128 + signal, so SIGKILL (9) gives 137.
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
    Drain();
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    // Waits at most 10 ms, waking early on output, so a child never stays blocked on a full pipe
    // for long.
    poll(fds, 2, 10);
  }
  // Grandchildren may still hold the pipes; take what is there without waiting.
  Drain();
  return status_;
}

void Process::Kill(int signal) {
  if (pid_ > 0 && !status_) {
    kill(-pid_, signal);
    kill(pid_, signal);
  }
}

bool Process::Running() {
  Wait(std::chrono::milliseconds(0));
  return !status_;
}

std::string Process::Stdout() {
  Drain();
  return out_;
}

std::string Process::Stderr() {
  Drain();
  return err_;
}

RunResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options,
                     std::chrono::milliseconds limit) {
  Process p(argv, options);
  std::optional<int> code = p.Wait(limit);
  if (!code) {
    p.Kill(9);
    p.Wait(std::chrono::seconds(10));
  }
  return {code.value_or(-1), p.Stdout(), p.Stderr()};
}
