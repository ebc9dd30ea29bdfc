// The README's host example is tools/host_example.py word for word, and it
// works: run with python3 against the real program and a real FTP server, it
// prints each outcome.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/process.h"
#include "tests/support/target.h"

namespace {

// The code block of the README's section "Hosting Fendorin".
std::string ReadmeExample() {
  const std::string readme = ReadFile(SourceDir() + "/README.md");
  const size_t section = readme.find("\n## Hosting Fendorin\n");
  // When the heading is missing, section is npos, and each later find that starts there also
  // returns npos, so the single check below catches every missing piece.
  const size_t start = readme.find("```python\n", section);
  const size_t end = readme.find("\n```\n", start);
  if (section == std::string::npos || start == std::string::npos || end == std::string::npos)
    return "";
  // Skips the 10 characters of the opening fence and keeps the newline before the closing one:
  // with the fence at 100 and that newline at 150, the text runs from 110 through 150, 41
  // characters, so it can match a file that ends in a newline.
  return readme.substr(start + 10, end + 1 - (start + 10));
}

TEST(HostExample, TheReadmeShowsTheFileAsItIs) {
  const std::string example = ReadmeExample();
  // An empty result means the block was not found; the test fails here instead of reporting a
  // mismatch with the file.
  ASSERT_NE(example, "") << "no python block in the section \"Hosting Fendorin\"";
  EXPECT_EQ(example, ReadFile(SourceDir() + "/tools/host_example.py"));
}

struct OutcomeCase {
  const char* name;
  bool server;           // else nothing listens at the address
  const char* ref_date;
  const char* printed;
};

class HostExampleRun : public testing::TestWithParam<OutcomeCase> {};

TEST_P(HostExampleRun, PrintsTheOutcome) {
  FENDORIN_LINUX_ONLY("the README's Python host receives through the POSIX window station; "
                      "a Windows host is a window (hostwnd.exe)");
  const OutcomeCase& c = GetParam();
  FtpServerOptions o = NamedAccount();
  PutServedFile(o.root, "_MARCHE.EXE", "MZ new copy", 1000000000);  // 9 September 2001
  std::unique_ptr<FtpServer> server;
  std::string address = AddressWithNothingListening();
  // Without a server the run keeps the address where nothing listens, which the failed case needs.
  if (c.server) {
    FENDORIN_START_FTP_SERVER(started, o);
    server = std::move(started);
    address = server->host();
  }
  ASSERT_FALSE(address.empty());

  const std::string dir = MakeTempDir("host-example");
  WriteFile(dir + "/host_example.py", ReadmeExample());
  const std::string game = MakeTempDir("game") + "/";
  ProcessOptions options;
  options.cwd = game;
  options.env_set = {{"XDG_RUNTIME_DIR", dir}, {"LANG", "en_US.UTF-8"}, {"TZ", "Europe/Rome"}};
  options.env_unset = {"DISPLAY", "LC_ALL", "LC_MESSAGES"};  // boxes go to standard error
  // The host example gets the program, the address, the account, remote path "/", the game folder
  // and the case's reference date, in that order.
  RunResult r = RunProcess({"/usr/bin/python3", dir + "/host_example.py", BinaryDir() + "/Fendorin",
                            address, kTestUser, kTestPassword, "/", game, c.ref_date},
                           options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(c.printed) + "\n") << r.err;
  // Only a download may leave the served bytes in the game folder; every other case is compared
  // with empty content.
  EXPECT_EQ(ReadFile(game + "_MARCHE.EXE"), std::string(c.printed) == "downloaded" ? "MZ new copy" : "");
}

// Against the served time in 2001, a reference date in 2000 makes the file newer, and one in 2030
// makes it not newer.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, HostExampleRun,
    testing::Values(OutcomeCase{"downloaded", true, "01/01/2000", "downloaded"},
                    OutcomeCase{"not_newer", true, "01/01/2030", "not downloaded"},
                    OutcomeCase{"nothing_listens", false, "01/01/2000", "failed"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
