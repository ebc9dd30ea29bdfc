// The diagnostic line of each way a run can fail, end to end: the real
// program against real and scripted servers on loopback. A failed run writes
// exactly one line to standard error that names the step and the cause, and
// never the password; a run that succeeds writes none.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fault_server.h"
#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"

namespace {

constexpr uint32_t kFailed = 0xFFFFFFFF;
const std::string kNewFile = "MZ the new copy";

// The servers of one row and the run against them.
struct RowSetup {
  std::unique_ptr<FtpServer> real;
  TestServer scripted;
  UpdateRun run = DefaultRun("");
  std::string skip;  // why the row cannot run here
  bool skippable = false;  // the machine cannot run a server on port 21, as opposed to a failure
  std::string host;  // where the run connects
};

// The real server (tests/ftpd.py) with the named account, serving `root`.
void Real(RowSetup& s, const std::string& root) {
  FtpServerStart start = FtpServer::Start(NamedAccount(root));
  if (!start.server) {
    s.skip = start.reason;
    s.skippable = start.skip;
    return;
  }
  s.real = std::move(start.server);
  s.host = s.real->host();
}

void Scripted(RowSetup& s, TestServer server) {
  s.scripted = std::move(server);
  if (!s.scripted.process) {
    s.skip = s.scripted.reason;
    s.skippable = s.scripted.skip;
  }
  s.host = s.scripted.host;
}

// A root with _MARCHE.EXE newer than any reference date of the rows, and an
// empty folder.
std::string ServedRoot() {
  std::string root = MakeTempDir("served");
  PutServedFile(root, "_MARCHE.EXE", kNewFile, 2000000000);
  mkdir((root + "/empty").c_str(), 0755);
  return root;
}

TestServer Fault(const std::string& cut_end, const std::string& fault = "", int step = -1) {
  FaultServerOptions o;
  if (!cut_end.empty()) {
    o.cut = 4096;
    o.cut_end = cut_end;
  }
  o.fault = fault;
  o.step = step;
  return StartFaultServer(o);
}

// The fault server cutting the download after 4096 bytes, `end` following.
void CutTransfer(RowSetup& s, const std::string& end) {
  Scripted(s, Fault(end));
  s.run.remote_path = "pub";  // the fault server's one folder
}

struct WayOut {
  const char* name;
  std::function<void(RowSetup&)> prepare;  // sets the servers up and adjusts the run
  uint32_t wparam;
  // The line, "" for none; "{host}" and "{local}" stand for the server's
  // address and the run's local folder as the program writes it, "{system:W}"
  // for the system's words W (TargetSystemWords).
  std::string line;
};

std::string Expand(std::string text, const RowSetup& s) {
  for (auto [key, value] :
       {std::pair<std::string, std::string>{"{host}", s.host}, {"{local}", TargetPath(s.run.local_dir)}})
    for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
  for (size_t at; (at = text.find("{system:")) != std::string::npos;) {
    const size_t end = text.find('}', at);
    text.replace(at, end + 1 - at, TargetSystemWords(text.substr(at + 8, end - at - 8)));
  }
  return text;
}

class DiagnosticLine : public testing::TestWithParam<WayOut> {};

TEST_P(DiagnosticLine, OneLineNamingStepAndCauseNeverThePassword) {
  const WayOut& w = GetParam();
  RowSetup s;
  s.run.local_dir = MakeTempDir("game") + "/";
  s.run.ref_date = "01/01/1990";
  w.prepare(s);
  if (!s.skip.empty()) {
    if (s.skippable) GTEST_SKIP() << s.skip;
    FAIL() << s.skip;
  }
  if (s.run.server.empty()) s.run.server = s.host;
  UpdateRunResult r = RunUpdateProgram(s.run);
  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0].wparam, w.wparam) << r.err;
  const std::vector<std::string> lines = DiagnosticLines(r.err);
  if (w.line.empty())
    EXPECT_TRUE(lines.empty()) << r.err;
  else
    EXPECT_EQ(lines, std::vector<std::string>{Expand(w.line, s)}) << r.err;
  // (The box may show a server's reply as it came; the line never.)
  for (const std::string& line : lines) EXPECT_EQ(line.find(kTestPassword), std::string::npos) << line;
  EXPECT_EQ(r.log.find("Fendorin"), std::string::npos) << "the line stays out of log.txt: " << r.log;
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, DiagnosticLine,
    testing::Values(
        WayOut{"connection_refused",
               [](RowSetup& s) { s.host = "127.0.1.254"; },  // no test server listens there
               kFailed, "Fendorin: no connection: connect to {host} port 21: {system:Connection refused} (error 12029)"},
        WayOut{"no_host_name", [](RowSetup& s) { s.run.server = "http://127.0.0.2/"; }, kFailed,
               "Fendorin: no connection: resolve (no host name): The server name or address could not be "
               "resolved. (error 12007)"},
        WayOut{"login_refused",
               [](RowSetup& s) {
                 Real(s, ServedRoot());
                 s.run.password = "not the password";
               },
               kFailed, "Fendorin: no connection: PASS: 530 Authentication failed."},
        WayOut{"password_in_the_reply", [](RowSetup& s) { Scripted(s, StartFakeServer("echo_password")); }, kFailed,
               "Fendorin: no connection: PASS: 530 Password *** is wrong."},
        WayOut{"greeting_never_comes",
               [](RowSetup& s) {
                 Scripted(s, Fault("", "hang", 0));
                 s.run.program = TargetProgram("Fendorin-short-timeouts");
               },
               kFailed, "Fendorin-short-timeouts: no connection: greeting: timed out after 1.5 s (error 12002)"},
        WayOut{"missing_remote_path",
               [](RowSetup& s) {
                 Real(s, ServedRoot());
                 s.run.remote_path = "/missing";
               },
               kFailed, "Fendorin: empty directory: LIST /missing: 550 No such file or directory."},
        WayOut{"empty_remote_path",
               [](RowSetup& s) {
                 Real(s, ServedRoot());
                 s.run.remote_path = "/empty";
               },
               kFailed, "Fendorin: empty directory: LIST /empty: the listing held no entries"},
        WayOut{"not_found",
               [](RowSetup& s) {
                 std::string root = MakeTempDir("served");
                 WriteFile(root + "/readme.txt", "the remote path lists this");
                 Real(s, root);
               },
               0,
               "Fendorin: not found: LIST _MARCHE.EXE: 550 No such file or directory."},
        WayOut{"only_other_names", [](RowSetup& s) { Scripted(s, StartFakeServer("names", {"--names", "savegame.dat"})); },
               0, "Fendorin: not found: LIST _MARCHE.EXE: none of the 1 entries listed is named _MARCHE.EXE"},
        WayOut{"local_folder_missing",
               [](RowSetup& s) {
                 Real(s, ServedRoot());
                 s.run.local_dir += "missing/";
               },
               0, "Fendorin: download failed: create {local}_MARCHE.EXE: {system:No such file or directory}"},
        WayOut{"transfer_aborted",
               [](RowSetup& s) { CutTransfer(s, "426"); },
               0, "Fendorin: download failed: RETR _MARCHE.EXE: 426 Connection closed; transfer aborted."},
        WayOut{"transfer_cut_short",
               [](RowSetup& s) { CutTransfer(s, "226"); },
               0, "Fendorin: download failed: RETR _MARCHE.EXE: only 4096 of the announced 10000 bytes arrived"},
        WayOut{"control_connection_dropped",
               [](RowSetup& s) { CutTransfer(s, "drop"); },
               0, "Fendorin: download failed: RETR _MARCHE.EXE: closed by the server (error 12030)"},
        WayOut{"downloaded", [](RowSetup& s) { Real(s, ServedRoot()); }, 1, ""},
        WayOut{"already_downloaded",
               [](RowSetup& s) {
                 Real(s, ServedRoot());
                 s.run.ref_date = "01/01/2038";
               },
               0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
