#include "tests/support/ftp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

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
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);  // as the server does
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

}  // namespace

FtpServerStart FtpServer::Start(const FtpServerOptions& options) {
  FtpServerStart result;
  std::string root = options.root.empty() ? MakeTempDir("ftproot") : options.root;
  std::string work = MakeTempDir("ftpd");

  std::random_device seed;
  int first = std::uniform_int_distribution<int>(kFirstAddress, kLastAddress)(seed);
  std::string last_failure;
  for (int i = 0; i <= kLastAddress - kFirstAddress; ++i) {
    int n = kFirstAddress + (first - kFirstAddress + i) % (kLastAddress - kFirstAddress + 1);
    std::string host = "127.0.0." + std::to_string(n);
    std::string detail;
    switch (ProbePort21(host, &detail)) {
      case Probe::kTaken:
        continue;
      case Probe::kForbidden:
        result.skip = true;
        result.reason = "cannot bind port 21 on loopback (" + detail +
                        "): an FTP server on the default port needs root or CAP_NET_BIND_SERVICE";
        return result;
      case Probe::kOtherError:
        result.reason = "cannot probe " + host + ":21: " + detail;
        return result;
      case Probe::kFree:
        break;
    }

    std::string ready = work + "/ready-" + std::to_string(n);
    std::vector<std::string> argv = {"/usr/bin/python3", SourceDir() + "/tests/ftpd.py", "--host", host,
                                     "--port", "21", "--root", root, "--ready-file", ready};
    if (!options.user.empty()) {
      argv.insert(argv.end(), {"--user", options.user, "--password", options.password});
    }
    if (options.anonymous) argv.push_back("--anonymous");
    std::string log_path;
    if (options.log_commands) {
      log_path = work + "/commands-" + std::to_string(n) + ".log";
      argv.insert(argv.end(), {"--log", log_path});
    }
    if (options.reply_delay_ms > 0)
      argv.insert(argv.end(), {"--reply-delay-ms", std::to_string(options.reply_delay_ms)});

    auto process = std::make_unique<Process>(argv);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    bool listening = false;
    while (std::chrono::steady_clock::now() < deadline) {
      if (FileExists(ready)) {
        listening = true;
        break;
      }
      if (!process->Running()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (listening) {
      std::unique_ptr<FtpServer> server(new FtpServer());
      server->process_ = std::move(process);
      server->host_ = host;
      server->root_ = root;
      server->log_path_ = log_path;
      result.server = std::move(server);
      return result;
    }
    if (process->Running()) {
      result.reason = "the FTP server on " + host + " did not report ready within 15 s: " + process->Stderr();
      return result;
    }
    // It ended before listening: most likely another test took the address
    // between the probe and the server's own bind. Try the next one.
    last_failure = process->Stderr();
    if (last_failure.find("Address already in use") == std::string::npos) {
      result.reason = "the FTP server on " + host + " ended before listening: " + last_failure;
      return result;
    }
  }
  result.reason = "no loopback address with a free port 21 (127.0.0.2 to 127.0.0.254)";
  return result;
}

FtpServer::~FtpServer() = default;  // the process's destructor kills and reaps it

std::vector<std::string> FtpServer::Commands() const {
  std::vector<std::string> commands;
  if (log_path_.empty()) return commands;
  std::istringstream lines(ReadFile(log_path_));
  for (std::string line; std::getline(lines, line);) commands.push_back(line);
  return commands;
}

void PutServedFile(const std::string& root, const std::string& name, const std::string& bytes,
                   long long mtime) {
  std::string path = root + "/" + name;
  WriteFile(path, bytes);
  timespec times[2] = {{static_cast<time_t>(mtime), 0}, {static_cast<time_t>(mtime), 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    throw std::runtime_error("cannot set the time of " + path + ": " + std::strerror(errno));
}
