// Servers on loopback for the tests of this folder: the real pyftpdlib server
// (tests/ftpd.py) and the scripted fake (tests/fake_ftpd.py).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ftp/internet_session.h"
#include "tests/support/process.h"

struct TestServer {
  std::unique_ptr<Process> process;
  std::string host;
  int port = 0;
  std::string log;  // commands received, one a line
};

// Starts `script` with `args` plus --port 0, --ready-file and --log, and waits
// until it listens. Fails the test (and returns no process) when it does not.
inline TestServer StartServer(const std::string& script, std::vector<std::string> args) {
  TestServer s;
  std::string dir = MakeTempDir("server");
  std::string ready = dir + "/ready";
  s.log = dir + "/commands.log";
  std::vector<std::string> argv = {"/usr/bin/python3", SourceDir() + "/tests/" + script, "--port", "0",
                                   "--ready-file", ready, "--log", s.log};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessOptions options;
  options.capture = false;
  s.process = std::make_unique<Process>(argv, options);
  for (int i = 0; i < 200; ++i) {
    std::ifstream f(ready);
    if (f >> s.host >> s.port) return s;
    if (!s.process->Running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ADD_FAILURE() << script << " did not start";
  s.process.reset();
  return s;
}

inline TestServer StartFake(const std::string& scenario, std::vector<std::string> args = {}) {
  args.insert(args.begin(), {"--scenario", scenario});
  bool has_host = false;
  for (const auto& a : args) has_host |= a == "--host";
  if (!has_host) args.insert(args.end(), {"--host", "127.0.0.2"});
  return StartServer("fake_ftpd.py", args);
}

// The commands a server logged, one string each.
inline std::vector<std::string> LoggedCommands(const TestServer& s) {
  std::vector<std::string> lines;
  std::ifstream f(s.log);
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  return lines;
}

// Bytes 0, 1, ..., 255, 0, 1, ...: what the fake serves without --file.
inline std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i & 0xff);
  return s;
}

// The error of a GetFtpConnection that must fail, with its text in `text`; 0
// when it connected.
inline DWORD ConnectError(CInternetSession& session, const char* host, const char* user, const char* password,
                          int port, std::string* text = nullptr) {
  try {
    session.GetFtpConnection(host, user, password, static_cast<INTERNET_PORT>(port));
  } catch (const CInternetException& e) {
    char buffer[1024];
    e.GetErrorMessage(buffer, sizeof buffer);
    if (text) *text = buffer;
    return e.m_dwError;
  }
  return 0;
}
