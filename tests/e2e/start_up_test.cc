// The real program started with standard descriptors closed, as some
// launchers start it ("2>&-"). Whatever it opens first must not take their
// place: the run is the same as with all three open, and nothing of what it
// writes to standard error lands in log.txt or goes to the server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"

namespace {

const std::string kPayload = "MZ the new copy";

struct ClosedCase {
  const char* name;
  const char* redirections;  // for the shell that starts the program
};

class ClosedStandardDescriptors : public testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedStandardDescriptors, TheRunIsTheSame) {
  FENDORIN_LINUX_ONLY("the program starts through a shell that closes its descriptors");
  FtpServerOptions o = NamedAccount();
  o.log_commands = true;
  PutServedFile(o.root, "_MARCHE.EXE", kPayload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, o);
  UpdateRun run = DefaultRun(server->host());
  run.program = "/bin/sh";
  run.args = std::vector<std::string>{"-c",
                                      std::string("exec \"$0\" \"$@\" ") + GetParam().redirections,
                                      BinaryDir() + "/Fendorin",
                                      run.server,
                                      run.user,
                                      run.password,
                                      run.remote_path,
                                      run.local_dir,
                                      run.ref_date,
                                      "/w:%HWND%",
                                      "/quiet"};
  UpdateRunResult r = RunUpdateProgram(run);
  EXPECT_EQ(r.exit_code, 0) << r.report;
  ASSERT_EQ(r.messages.size(), 1u) << r.report;
  EXPECT_EQ(r.messages[0].wparam, 1u) << r.log;
  EXPECT_EQ(ReadFile(run.local_dir + "_MARCHE.EXE"), kPayload);
  // Exactly the one line: no status text in it.
  EXPECT_EQ(r.log.rfind("Nome file: _MARCHE.EXE; Scaricato alle ", 0), 0u) << r.log;
  EXPECT_EQ(r.log.find("\r\n"), r.log.size() - 2) << r.log;
  for (const std::string& c : server->Commands()) EXPECT_EQ(c.find("Internet"), std::string::npos) << c;
}

INSTANTIATE_TEST_SUITE_P(Closed, ClosedStandardDescriptors,
                         testing::Values(ClosedCase{"error", "2>&-"}, ClosedCase{"input_and_error", "<&- 2>&-"},
                                         ClosedCase{"all_three", "<&- >&- 2>&-"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
