// The command that hostwnd hosts: starting it, seeing it end, ending it, and
// the report file it must not inherit. Plain types only;
// tools/hostwnd/command_posix.cc (fork and exec) and command_win32.cc
// (CreateProcess) answer.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/hostwnd/hostwnd_text.h"

class HostedCommand {
 public:
  // Starts `command` (its program looked up in PATH) with hostwnd's standard
  // input, output and error, working folder and environment. On Windows the
  // program gets the command line CommandLineText(command) and the three
  // standard handles explicitly (a GUI program's standard error then reaches
  // ours). Null, with `*error` filled, when it cannot be started. On POSIX
  // systems a program that cannot be executed ends with exit code 127 after
  // saying why on standard error.
  static std::unique_ptr<HostedCommand> Start(const std::vector<std::string>& command, std::string* error);
  // Leaves a command still running alone.
  ~HostedCommand();
  HostedCommand(const HostedCommand&) = delete;
  HostedCommand& operator=(const HostedCommand&) = delete;

  // How the command ended, or nothing while it runs; never waits. On POSIX
  // systems the signals that would end hostwnd (SIGINT, SIGTERM, SIGHUP) are
  // caught from Start on and passed to the command here, so that hostwnd
  // still reports once it has ended.
  std::optional<CommandEnd> Poll();

  // Ends the command at once, without asking it.
  void Kill();

  // The system's number of the command's process (its process id).
  unsigned long ProcessId() const;

 private:
  struct Impl;  // the system's process
  explicit HostedCommand(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Opens `path` for the report: written as bytes ("\n" stays one byte) and not
// inherited by the command. Null, with `*error` filled, when it cannot.
FILE* OpenReportFile(const std::string& path, std::string* error);
