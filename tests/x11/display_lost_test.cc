// The X server going away in the middle of an update run (the user's session
// ends, the server crashes): the windows stop, the run does not. The host
// still gets its one message and the log its line.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"
#include "tests/support/xvfb.h"

namespace {

using namespace std::chrono_literals;

TEST(DisplayLost, RunGoesOnToItsMessageAndLogLine) {
  FENDORIN_LINUX_ONLY("the windows of the X11 build; the Windows build draws its own");
  auto x = std::make_unique<Xvfb>();
  ASSERT_TRUE(x->started());
  FtpServerOptions o = NamedAccount();
  o.reply_delay_ms = 300;  // the run is still at work when the display goes
  const std::string payload = "MZ the new copy";
  PutServedFile(o.root, "_MARCHE.EXE", payload, 2000000000);
  FENDORIN_START_FTP_SERVER(server, o);

  UpdateRun run = DefaultRun(server->host());
  run.display = x->display();
  BackgroundUpdateRun background(run);
  ASSERT_TRUE(x->WaitForWindow("Waiting...", 15s));
  x->Stop();

  UpdateRunResult r = background.Finish(60s);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0].message, 1125u);
  EXPECT_EQ(r.messages[0].wparam, 1u) << r.err;
  EXPECT_EQ(ReadFile(run.local_dir + "_MARCHE.EXE"), payload);
  EXPECT_NE(r.log.find("Nome file: _MARCHE.EXE; Scaricato alle "), std::string::npos) << r.log;
}

}  // namespace
