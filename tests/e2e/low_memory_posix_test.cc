// The real program with little memory: under `ulimit -v` of 14 to 20 MB
// start-up used to end in SIGABRT when the display probe could not start its
// thread, and at about 20.5 MB in SIGSEGV inside fontconfig. Whatever fails,
// start-up must reach the run, and the run its one message.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"
#include "tests/support/xvfb.h"

namespace {

struct LimitCase {
  int kilobytes;
  bool display;
};

// The system's font configuration with a cache folder of the test's own
// first: fontconfig that runs out of memory while it scans the fonts writes
// empty caches, which must never replace the machine's own (the tests may
// run as root).
std::string FontconfigWithPrivateCache() {
  const std::string dir = MakeTempDir("fontconfig");
  WriteFile(dir + "/fonts.conf",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
            "  <cachedir>" + dir + "/cache</cachedir>\n"
            "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n</fontconfig>\n");
  return dir + "/fonts.conf";
}

class LowMemory : public testing::TestWithParam<LimitCase> {};

TEST_P(LowMemory, StartUpReachesTheRunAndTheRunItsOneMessage) {
  FENDORIN_LINUX_ONLY("the limit is the Linux program's address space (ulimit -v)");
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer build cannot start under a limit of a few MB: "
                  "its shadow memory alone takes terabytes of address space";
#endif
  FENDORIN_LINUX_ONLY("ulimit -v limits the Linux program; Wine itself cannot start under a few MB");
  const LimitCase& c = GetParam();
  std::optional<Xvfb> x;
  if (c.display) {
    x.emplace();
    ASSERT_TRUE(x->started());
  }
  FtpServerOptions o = NamedAccount();
  PutServedFile(o.root, "_MARCHE.EXE", "MZ new copy", 2000000000);
  FENDORIN_START_FTP_SERVER(server, o);

  UpdateRun run = DefaultRun(server->host());
  if (x) {
    run.display = x->display();
    run.env_set["FONTCONFIG_FILE"] = FontconfigWithPrivateCache();
  }
  // The limit applies to the program alone, not to hostwnd.
  run.args = {"-c", "ulimit -v " + std::to_string(c.kilobytes) + " && exec \"$0\" \"$@\"",
              BinaryDir() + "/Fendorin", run.server, run.user, run.password, run.remote_path,
              run.local_dir, run.ref_date, "/w:%HWND%", "/quiet"};
  run.program = "/bin/sh";
  UpdateRunResult r = RunUpdateProgram(run);
  if (r.err.find("error while loading shared libraries") != std::string::npos)
    GTEST_SKIP() << "the system's loader needs more than " << c.kilobytes << " KB here: " << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0].hwnd, r.host_window);
  EXPECT_EQ(r.messages[0].message, 1125u);
}

constexpr int kMB = 1024;

INSTANTIATE_TEST_SUITE_P(
    Limits, LowMemory,
    testing::Values(LimitCase{14 * kMB, false}, LimitCase{16 * kMB, false},
                    LimitCase{18 * kMB, false}, LimitCase{20 * kMB, false},
                    LimitCase{14 * kMB, true}, LimitCase{15 * kMB, true},
                    LimitCase{16 * kMB, true}, LimitCase{17 * kMB, true},
                    LimitCase{18 * kMB, true}, LimitCase{19 * kMB, true},
                    LimitCase{20 * kMB, true}, LimitCase{20 * kMB + 256, true},
                    LimitCase{20 * kMB + 512, true}),
    [](const auto& info) {
      return std::to_string(info.param.kilobytes) + "KB_" +
             (info.param.display ? "display" : "no_display");
    });

}  // namespace
