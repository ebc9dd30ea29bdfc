// Test servers on loopback: a python3 script under tests/ (ftpd.py,
// fake_ftpd.py, fault_ftpd.py) started and waited for until it listens.
//
// The program always connects to the default FTP port, so a server for it
// listens on port 21 of a loopback address of its own, 127.0.0.N: several
// tests may run at once, each taking the first free address it can bind,
// starting at a random one. The client's own tests may instead name an
// address and let the system pick the port.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"

struct ServerScript {
  std::string script;             // file name under tests/
  std::vector<std::string> args;  // the script's own options
  // Port 21 of a free 127.0.0.N; false: a port the system picks on the
  // address that `args` names with --host.
  bool on_port_21 = true;
  bool log_commands = false;      // keep every command received (LoggedCommands)
  bool capture_output = true;     // false: the server writes to the test's own output
};

// A server that listens, or why there is none.
struct TestServer {
  std::unique_ptr<Process> process;  // null when none started
  std::string host;                  // "127.0.0.N", "::1", ...
  int port = 0;
  std::string log;                   // the command log; empty without log_commands
  // No server: `skip` marks a machine that cannot bind port 21 (it needs
  // privileges we lack), as opposed to a failure; `reason` says why.
  bool skip = false;
  std::string reason;
};

// Starts the script and waits (up to 15 s) until it listens.
TestServer StartLoopbackServer(const ServerScript& script);

// The commands the server received so far, one per entry as the client sent
// them (passwords included); empty without log_commands.
std::vector<std::string> LoggedCommands(const TestServer& server);

// A loopback address (127.0.x.y) on which nothing accepts port 21, so that
// connecting is refused at once; "" when none was found.
std::string AddressWithNothingListening();
