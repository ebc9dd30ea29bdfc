// A real FTP server for tests: tests/ftpd.py (pyftpdlib) on port 21 of a
// loopback address of its own (see loopback_server.h).
//
//   FENDORIN_START_FTP_SERVER(server, options);   // skips or fails the test when it cannot start
//   ... connect to server->host() ...
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/loopback_server.h"

// The named account of the tests' servers, the one DefaultRun logs in with.
inline constexpr char kTestUser[] = "brivanto";
inline constexpr char kTestPassword[] = "s3cret";

struct FtpServerOptions {
  std::string root;           // the folder served; empty: a fresh empty one
  std::string user;           // the named account; empty: none
  std::string password;
  bool anonymous = false;     // also (or, without a user, only) anonymous login
  bool log_commands = false;  // keep every command received (Commands())
  int reply_delay_ms = 0;     // a slow server: wait this long before each reply
};

// A server of `root` (empty: a fresh folder, in options.root) to kTestUser
// with kTestPassword only.
FtpServerOptions NamedAccount(const std::string& root = "");

class FtpServer;

// The result of a start: the server, or why there is none. `skip` marks a
// machine that cannot run such a server (port 21 needs privileges we lack),
// as opposed to a failure.
struct FtpServerStart {
  std::unique_ptr<FtpServer> server;
  bool skip = false;
  std::string reason;
};

class FtpServer {
 public:
  // Starts the server and waits (up to 15 s) until it listens.
  static FtpServerStart Start(const FtpServerOptions& options);
  ~FtpServer();  // stops the server
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  const std::string& host() const { return server_.host; }  // "127.0.0.N"
  const std::string& root() const { return root_; }
  // The commands received so far, one per entry as the client sent them
  // (passwords included); empty unless `log_commands` was set.
  std::vector<std::string> Commands() const { return LoggedCommands(server_); }
  // What the server wrote to its standard error so far (tracebacks, warnings).
  std::string Stderr() { return server_.process->Stderr(); }

 private:
  FtpServer() = default;
  TestServer server_;
  std::string root_;
};

// Writes `bytes` to root/name and sets its last-write time to `mtime`
// (seconds since 1970, UTC).
void PutServedFile(const std::string& root, const std::string& name, const std::string& bytes,
                   long long mtime);

#define FENDORIN_START_FTP_SERVER(var, options)                         \
  FtpServerStart var##_start = FtpServer::Start(options);               \
  if (!var##_start.server) {                                            \
    if (var##_start.skip) {                                             \
      GTEST_SKIP() << var##_start.reason;                               \
    }                                                                   \
    FAIL() << var##_start.reason;                                       \
  }                                                                     \
  std::unique_ptr<FtpServer> var = std::move(var##_start.server)
