// Scripted servers on port 21 of a loopback address of their own (see
// loopback_server.h), for the real program: tests/fault_ftpd.py, which serves
// the update run correctly except for one fault at one step, and
// tests/fake_ftpd.py in one of its scenarios.
#pragma once

#include <string>
#include <vector>

#include "tests/support/loopback_server.h"

struct FaultServerOptions {
  std::string fault;     // close, 4xx, 5xx, malformed, hang; empty: none
  int step = -1;         // 0: the greeting, K: the reply to the K-th command
  int size = 10000;      // bytes of the served _MARCHE.EXE
  int cut = -1;          // >= 0: RETR stops after this many bytes
  std::string cut_end;   // what follows a cut: 226, 426 or drop
  bool log_commands = false;
};

// Starts the server and waits until it listens; with log_commands,
// LoggedCommands gives one entry per command.
TestServer StartFaultServer(const FaultServerOptions& options);

// tests/fake_ftpd.py in `scenario`, with its options `args` (not --host or
// --port), logging the commands it receives.
TestServer StartFakeServer(const std::string& scenario, const std::vector<std::string>& args = {});
