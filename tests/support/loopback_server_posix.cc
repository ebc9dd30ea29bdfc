#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <sstream>
#include <thread>

#include "tests/support/files.h"

namespace {

constexpr int kFirstAddress = 2, kLastAddress = 254;

enum class Probe { kFree, kTaken, kForbidden, kOtherError };

// Whether port 21 of `host` can be bound right now. Only a hint: another test
// may take it before the server does, which the caller handles by moving on.
Probe ProbePort21(const std::string& host, std::string* detail) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *detail = std::strerror(errno);
    return Probe::kOtherError;
  }
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);  // as the servers do
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(21);
  inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
  int r = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  int err = errno;
  close(fd);
  if (r == 0) return Probe::kFree;
  *detail = std::strerror(err);
  if (err == EADDRINUSE) return Probe::kTaken;
  if (err == EACCES || err == EPERM) return Probe::kForbidden;
  return Probe::kOtherError;
}

// Starts the script with `address` (its --host and --port) and waits until
// it reports where it listens. `in_use` tells a server that lost its address
// to another one from a server that failed.
TestServer Launch(const ServerScript& s, const std::vector<std::string>& address, const std::string& work,
                  bool* in_use) {
  *in_use = false;
  TestServer server;
  // A server that fails never writes it, so every attempt may use the same.
  const std::string ready = work + "/ready";
  std::vector<std::string> argv = {"/usr/bin/python3", SourceDir() + "/tests/" + s.script, "--ready-file", ready};
  argv.insert(argv.end(), address.begin(), address.end());
  if (s.log_commands) {
    server.log = work + "/commands.log";
    argv.insert(argv.end(), {"--log", server.log});
  }
  argv.insert(argv.end(), s.args.begin(), s.args.end());
  ProcessOptions options;
  options.capture = s.capture_output;
  auto process = std::make_unique<Process>(argv, options);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    // The script renames the file into place complete: "HOST PORT".
    std::istringstream words(ReadFile(ready));
    if (words >> server.host >> server.port) {
      server.process = std::move(process);
      return server;
    }
    if (!process->Running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (process->Running()) {
    server.reason = s.script + " did not report ready within 15 s: " + process->Stderr();
    return server;
  }
  process->Wait(std::chrono::seconds(5));  // its error text is complete once it has ended
  const std::string err = process->Stderr();
  *in_use = err.find("Address already in use") != std::string::npos;
  server.reason = s.script + " ended before listening: " + err;
  return server;
}

}  // namespace

TestServer StartLoopbackServer(const ServerScript& s) {
  const std::string work = MakeTempDir("server");
  bool in_use = false;
  if (!s.on_port_21) return Launch(s, {"--port", "0"}, work, &in_use);

  std::random_device seed;
  const int first = std::uniform_int_distribution<int>(kFirstAddress, kLastAddress)(seed);
  for (int i = 0; i <= kLastAddress - kFirstAddress; ++i) {
    const int n = kFirstAddress + (first - kFirstAddress + i) % (kLastAddress - kFirstAddress + 1);
    const std::string host = "127.0.0." + std::to_string(n);
    TestServer server;
    std::string detail;
    switch (ProbePort21(host, &detail)) {
      case Probe::kTaken:
        continue;
      case Probe::kForbidden:
        server.skip = true;
        server.reason = "cannot bind port 21 on loopback (" + detail +
                        "): a server on the default port needs root or CAP_NET_BIND_SERVICE";
        return server;
      case Probe::kOtherError:
        server.reason = "cannot probe " + host + ":21: " + detail;
        return server;
      case Probe::kFree:
        break;
    }
    server = Launch(s, {"--host", host, "--port", "21"}, work, &in_use);
    // A server that lost the address to another test between the probe and
    // its own bind moves on to the next one.
    if (server.process || !in_use) return server;
  }
  TestServer none;
  none.reason = "no loopback address with a free port 21 (127.0.0.2 to 127.0.0.254)";
  return none;
}

std::vector<std::string> LoggedCommands(const TestServer& server) {
  std::vector<std::string> commands;
  if (server.log.empty()) return commands;
  std::istringstream lines(ReadFile(server.log));
  for (std::string line; std::getline(lines, line);) commands.push_back(line);
  return commands;
}

std::string AddressWithNothingListening() {
  for (int n = 200; n < 250; ++n) {
    std::string address = "127.0." + std::to_string(n) + ".1";
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(21);
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    bool refused = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0;
    close(fd);
    if (refused) return address;
  }
  return "";
}
