// Download speed and memory: CFtpConnection::GetFile against curl in active
// mode on the same local server, and the machine's ceiling (a plain loopback
// TCP copy of the same bytes into the same folder), all in one run.
//
//   build/bench/download_bench [--mib 1024] [--runs 3] [--dir /dev/shm]
//                              [--server tests/ftpd.py] [--host 127.0.0.2]
//
// The server is the real pyftpdlib one (tests/ftpd.py, anonymous), serving a
// file of --mib MiB from --dir with sendfile. (The fake's greeting, with other
// codes inside a multi-line reply, is more than curl can parse.) Every contender runs in its own child
// process; its peak memory is that child's maximum resident size (wait4).
// Prints one line per run and the median speed of each contender.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ftp/ftp_connection.h"
#include "ftp/internet_constants.h"
#include "ftp/internet_session.h"

namespace {

struct Figure {
  double mb_per_s = 0;  // 10^6 bytes per second
  long max_rss_kib = 0;
  bool ok = false;
};

using Clock = std::chrono::steady_clock;

// Runs `child` in a forked process (its return value is the exit code) and
// measures the wall time and the child's peak memory.
Figure InChild(uint64_t bytes, const std::function<int()>& child) {
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Figure f;
  f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  f.mb_per_s = bytes / seconds / 1e6;
  f.max_rss_kib = usage.ru_maxrss;
  return f;
}

uint64_t FileSize(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

void MakeSource(const std::string& path, uint64_t bytes) {
  if (FileSize(path) == bytes) return;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> block(1 << 20);
  uint64_t x = 88172645463325252ULL;  // xorshift: bytes that do not compress or repeat
  for (uint64_t done = 0; done < bytes; done += block.size()) {
    for (size_t i = 0; i < block.size(); i += 8) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      memcpy(&block[i], &x, 8);
    }
    size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), bytes - done));
    if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) {
      perror("write");
      exit(1);
    }
  }
  close(fd);
}

// (a) our client: log in, GetFile as the update run calls it.
int OurClient(const std::string& host, int port, const std::string& local) {
  CInternetSession session("download_bench");
  CFtpConnection* connection = session.GetFtpConnection(host.c_str(), nullptr, nullptr, static_cast<INTERNET_PORT>(port));
  BOOL ok = connection->GetFile("_MARCHE.EXE", local.c_str(), FALSE, FILE_ATTRIBUTE_NORMAL, FTP_TRANSFER_TYPE_BINARY, 1);
  session.Close();
  return ok ? 0 : 1;
}

// (b) curl, active mode on the control connection's address.
int Curl(const std::string& host, int port, const std::string& local) {
  std::string url = "ftp://" + host + ":" + std::to_string(port) + "/_MARCHE.EXE";
  execlp("curl", "curl", "-s", "-P", "-", "-o", local.c_str(), url.c_str(), static_cast<char*>(nullptr));
  return 127;
}

// (c) the ceiling: one process sendfile()s the source over loopback TCP, the
// measured one reads it with a 1 MiB buffer and writes it to the file.
int CeilingReceiver(int listener, const std::string& local) {
  int s = accept(listener, nullptr, nullptr);
  int out = open(local.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t n = read(s, buffer.data(), buffer.size());
    if (n <= 0) break;
    if (write(out, buffer.data(), static_cast<size_t>(n)) != n) return 1;
  }
  fsync(out);
  close(out);
  close(s);
  return 0;
}

Figure Ceiling(const std::string& host, const std::string& source, const std::string& local, uint64_t bytes) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  listen(listener, 1);
  pid_t sender = fork();
  if (sender == 0) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(1);
    int in = open(source.c_str(), O_RDONLY);
    off_t offset = 0;
    while (static_cast<uint64_t>(offset) < bytes)
      if (sendfile(s, in, &offset, bytes - static_cast<uint64_t>(offset)) <= 0) _exit(1);
    close(s);
    _exit(0);
  }
  Figure f = InChild(bytes, [&] { return CeilingReceiver(listener, local); });
  close(listener);
  int status = 0;
  waitpid(sender, &status, 0);
  return f;
}

bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> p(1 << 20), q(1 << 20);
  for (;;) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    if (x.gcount() != y.gcount()) return false;
    if (x.gcount() == 0) return true;
    if (memcmp(p.data(), q.data(), static_cast<size_t>(x.gcount())) != 0) return false;
  }
}

// The source tree: this file lies in its bench/ folder.
std::string SourceFolder() {
  std::string file = __FILE__;
  return file.substr(0, file.rfind("/bench/"));
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> opt = {{"--mib", "1024"},
                                            {"--runs", "3"},
                                            {"--dir", "/dev/shm"},
                                            {"--host", "127.0.0.2"},
                                            {"--server", SourceFolder() + "/tests/ftpd.py"}};
  for (int i = 1; i + 1 < argc; i += 2) opt[argv[i]] = argv[i + 1];
  const uint64_t bytes = std::stoull(opt["--mib"]) << 20;
  const int runs = std::stoi(opt["--runs"]);
  const std::string work = opt["--dir"] + "/fendorin-download-bench-" + std::to_string(getpid());
  mkdir(work.c_str(), 0755);
  const std::string root = work + "/root", out = work + "/out";
  mkdir(root.c_str(), 0755);
  mkdir(out.c_str(), 0755);
  const std::string source = root + "/_MARCHE.EXE";
  const std::string local = out + "/_MARCHE.EXE";
  MakeSource(source, bytes);

  std::string ready = work + "/ready";
  pid_t server = fork();
  if (server == 0) {
    execl("/usr/bin/python3", "python3", opt["--server"].c_str(), "--host", opt["--host"].c_str(), "--port", "0",
          "--root", root.c_str(), "--anonymous", "--ready-file", ready.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string host;
  int port = 0;
  for (int i = 0; i < 200 && !port; ++i) {
    std::ifstream f(ready);
    if (!(f >> host >> port)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!port) {
    fprintf(stderr, "the server did not start\n");
    return 1;
  }

  printf("file %llu MiB, server %s:%d (pyftpdlib, sendfile), into %s\n",
         static_cast<unsigned long long>(bytes >> 20), host.c_str(), port, work.c_str());
  std::map<std::string, std::vector<double>> speeds;
  std::map<std::string, long> peak;
  const char* names[] = {"GetFile", "curl -P -", "ceiling (TCP)"};
  bool all_ok = true;
  for (int run = 1; run <= runs; ++run) {
    for (const char* name : names) {
      unlink(local.c_str());
      std::string n = name;
      Figure f = n == "GetFile"     ? InChild(bytes, [&] { return OurClient(host, port, local); })
                 : n == "curl -P -" ? InChild(bytes, [&] { return Curl(host, port, local); })
                                    : Ceiling(host, source, local, bytes);
      bool same = f.ok && FileSize(local) == bytes && SameBytes(source, local);
      all_ok &= same;
      printf("run %d  %-14s %8.1f MB/s  max RSS %6ld KiB%s\n", run, name, f.mb_per_s, f.max_rss_kib,
             same ? "" : "  FAILED (file differs)");
      fflush(stdout);
      speeds[n].push_back(f.mb_per_s);
      peak[n] = std::max(peak[n], f.max_rss_kib);
    }
  }
  printf("median of %d runs:\n", runs);
  for (const char* name : names)
    printf("  %-14s %8.1f MB/s  max RSS %6ld KiB\n", name, Median(speeds[name]), peak[name]);

  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  unlink(local.c_str());
  unlink(source.c_str());
  unlink(ready.c_str());
  rmdir(root.c_str());
  rmdir(out.c_str());
  rmdir(work.c_str());
  return all_ok ? 0 : 1;
}
