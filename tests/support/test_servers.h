// Servers on loopback for the FTP client's own tests: the real pyftpdlib
// server (tests/ftpd.py) and the scripted fake (tests/fake_ftpd.py), each on
// a port the system picks, so that the client is told the port.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftp/internet_session.h"
#include "tests/support/loopback_server.h"

// Starts tests/`script` with `args`, which name its address with --host, and
// logs the commands it receives. Fails the test (and returns no process)
// when it does not listen.
inline TestServer StartServer(const std::string& script, std::vector<std::string> args) {
  ServerScript s;
  s.script = script;
  s.args = std::move(args);
  s.on_port_21 = false;
  s.log_commands = true;
  s.capture_output = false;  // a server's complaints go straight to the test's output
  TestServer server = StartLoopbackServer(s);
  if (!server.process) ADD_FAILURE() << script << " did not start: " << server.reason;
  return server;
}

// The fake in `scenario`, on 127.0.0.2 unless `args` name another --host.
inline TestServer StartFake(const std::string& scenario, std::vector<std::string> args = {}) {
  args.insert(args.begin(), {"--scenario", scenario});
  bool has_host = false;
  for (const auto& a : args) has_host |= a == "--host";
  if (!has_host) args.insert(args.end(), {"--host", "127.0.0.2"});
  return StartServer("fake_ftpd.py", args);
}

// Bytes 0, 1, ..., 255, 0, 1, ...: the file the fake serves.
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
