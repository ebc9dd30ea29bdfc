#include "tests/support/fault_server.h"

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

namespace {

// 0 when port 21 of `host` can be bound now, else the errno. Only a hint:
// another server may take it first, which Start handles by moving on.
int BindError(const std::string& host) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(21);
  inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
  int err = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ? 0 : errno;
  close(fd);
  return err;
}

}  // namespace

std::unique_ptr<FaultServer> FaultServer::Start(const FaultServerOptions& o, std::string* why, bool* skip) {
  *skip = false;
  std::string work = MakeTempDir("fault_ftpd");
  std::random_device seed;
  const int first = std::uniform_int_distribution<int>(2, 254)(seed);
  for (int i = 0; i < 253; ++i) {
    const int n = 2 + (first - 2 + i) % 253;
    const std::string host = "127.0.0." + std::to_string(n);
    const int err = BindError(host);
    if (err == EADDRINUSE) continue;
    if (err == EACCES || err == EPERM) {
      *skip = true;
      *why = "cannot bind port 21 on loopback: the server needs root or CAP_NET_BIND_SERVICE";
      return nullptr;
    }
    if (err != 0) {
      *why = "cannot probe " + host + ":21: " + std::strerror(err);
      return nullptr;
    }
    const std::string ready = work + "/ready-" + std::to_string(n);
    std::vector<std::string> argv = {"/usr/bin/python3", SourceDir() + "/tests/fault_ftpd.py",
                                     "--host", host, "--port", "21", "--ready-file", ready,
                                     "--size", std::to_string(o.size)};
    if (!o.fault.empty()) argv.insert(argv.end(), {"--fault", o.fault, "--step", std::to_string(o.step)});
    if (o.cut >= 0) argv.insert(argv.end(), {"--cut", std::to_string(o.cut), "--cut-end", o.cut_end});
    std::string log_path;
    if (o.log_commands) {
      log_path = work + "/commands.log";
      argv.insert(argv.end(), {"--log", log_path});
    }
    auto process = std::make_unique<Process>(argv);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline && !FileExists(ready) && process->Running())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (FileExists(ready)) {
      std::unique_ptr<FaultServer> server(new FaultServer());
      server->process_ = std::move(process);
      server->host_ = host;
      server->log_path_ = log_path;
      return server;
    }
    if (process->Running()) {
      *why = "fault_ftpd.py on " + host + " did not listen within 15 s";
      return nullptr;
    }
    process->Wait(std::chrono::seconds(5));  // its error text is complete once it has ended
    const std::string err_text = process->Stderr();
    if (err_text.find("Address already in use") == std::string::npos) {
      *why = "fault_ftpd.py on " + host + " ended before listening: " + err_text;
      return nullptr;
    }
    // Another server took the address between the probe and the bind.
  }
  *why = "no loopback address with a free port 21";
  return nullptr;
}

std::vector<std::string> FaultServer::Commands() const {
  std::vector<std::string> commands;
  if (log_path_.empty() || !FileExists(log_path_)) return commands;
  std::istringstream lines(ReadFile(log_path_));
  for (std::string line; std::getline(lines, line);) commands.push_back(line);
  return commands;
}
