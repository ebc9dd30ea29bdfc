// tests/fault_ftpd.py on port 21 of a loopback address of its own, 127.0.0.N:
// a server that serves the update run correctly except for one fault at one
// step. Several may run at once, each on its own address.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"

struct FaultServerOptions {
  std::string fault;     // close, 4xx, 5xx, malformed, hang; empty: none
  int step = -1;         // 0: the greeting, K: the reply to the K-th command
  int size = 10000;      // bytes of the served _MARCHE.EXE
  int cut = -1;          // >= 0: RETR stops after this many bytes
  std::string cut_end;   // what follows a cut: 226, 426 or drop
  bool log_commands = false;
};

class FaultServer {
 public:
  // Starts the server and waits until it listens. On failure returns nothing
  // and sets `why`; `skip` marks a machine where port 21 cannot be bound.
  static std::unique_ptr<FaultServer> Start(const FaultServerOptions& options, std::string* why, bool* skip);

  const std::string& host() const { return host_; }
  std::vector<std::string> Commands() const;  // with log_commands, one entry per command

 private:
  std::unique_ptr<Process> process_;
  std::string host_, log_path_;
};
