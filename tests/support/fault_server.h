// Scripted servers on port 21 of a loopback address of their own (see
// loopback_server.h), for the real program: tests/fault_ftpd.py, which serves
// the update run correctly except for one fault at one step, and
// tests/fake_ftpd.py in one of its scenarios.
#pragma once

#include <string>
#include <vector>

#include "tests/support/loopback_server.h"

struct FaultServerOptions {
  std::string fault;     // close, 4xx, 5xx, malformed, hang, slow; empty: none
  int step = -1;         // 0: the greeting, K: the reply to the K-th command
  double delay = 0;      // slow: seconds before the reply
  int size = 10000;      // bytes of the served _MARCHE.EXE
  int cut = -1;          // >= 0: RETR stops after this many bytes
  std::string cut_end;   // what follows a cut: 226, 426, drop or stall
  bool log_commands = false;
};

// Starts the server and waits until it listens; with log_commands,
// LoggedCommands gives one entry per command.
TestServer StartFaultServer(const FaultServerOptions& options);

// tests/fake_ftpd.py in `scenario`, with its options `args` (not --host or
// --port), logging the commands it receives.
TestServer StartFakeServer(const std::string& scenario, const std::vector<std::string>& args = {});

// StepOfFirstCommand when no fault server could be started.
constexpr int kNoFaultServer = -2;

// The step (see FaultServerOptions::step) of the first command that begins
// with `verb` in a clean update run against the server (remote path "pub"),
// to aim a fault at that command; -1 when the run sends none.
int StepOfFirstCommand(const std::string& verb);
