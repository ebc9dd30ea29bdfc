// Child processes for tests: start a program, feed it an environment and a
// working folder, collect its output, wait with a limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ProcessOptions {
  std::string cwd;                                // empty: the test's own
  std::map<std::string, std::string> env_set;     // added or replaced
  std::vector<std::string> env_unset;             // removed
  bool capture = true;                            // stdout/stderr into strings
};

class Process {
 public:
  // Starts argv[0] (looked up in PATH when it has no slash).
  Process(const std::vector<std::string>& argv, const ProcessOptions& options = {});
  ~Process();  // kills and reaps a child still running
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  // Waits until the child ends; its exit code, 128 + signal when killed, or
  // nothing when `limit` passed first.
  std::optional<int> Wait(std::chrono::milliseconds limit);
  void Kill(int signal = 9);
  bool Running();

  // What the child wrote so far (complete once Wait returned).
  std::string Stdout();
  std::string Stderr();

 private:
  void Drain();
  pid_t pid_ = -1;
  int out_fd_ = -1, err_fd_ = -1;
  std::string out_, err_;
  std::optional<int> status_;
};

// Runs to the end (or kills after `limit`) and returns the exit code, -1 on timeout.
struct RunResult {
  int exit_code;
  std::string out, err;
};
RunResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {},
                     std::chrono::milliseconds limit = std::chrono::seconds(60));

