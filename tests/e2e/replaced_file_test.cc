// The game's copy of _MARCHE.EXE as a download replaces it: the new copy
// keeps the old one's mode, and what killed runs left beside it goes, unless
// a live run still holds it. The real program against a real FTP server.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"

namespace {

const std::string kPayload = "MZ the new copy";

class ReplacedFile : public testing::Test {
 protected:
  void SetUp() override {
    FtpServerOptions o = NamedAccount();
    PutServedFile(o.root, "_MARCHE.EXE", kPayload, 2000000000);
    FtpServerStart start = FtpServer::Start(o);
    if (!start.server && start.skip) GTEST_SKIP() << start.reason;
    ASSERT_TRUE(start.server) << start.reason;
    server_ = std::move(start.server);
    run_ = DefaultRun(server_->host());
    game_ = run_.local_dir;
    WriteFile(game_ + "_MARCHE.EXE", "the old copy");
  }
  // Runs the update; it must download.
  void Download() {
    UpdateRunResult r = RunUpdateProgram(run_);
    ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
    EXPECT_EQ(r.messages[0].wparam, 1u) << r.log << r.err;
    EXPECT_EQ(ReadFile(game_ + "_MARCHE.EXE"), kPayload);
  }
  std::unique_ptr<FtpServer> server_;
  UpdateRun run_;
  std::string game_;  // the local folder, with its trailing "/"
};

// An executable copy stays executable (on a Linux host the game runs it).
TEST_F(ReplacedFile, KeepsTheOldCopysMode) {
  FENDORIN_LINUX_ONLY("file modes are POSIX's");
  for (mode_t mode : {0755, 0700, 0640}) {
    ASSERT_EQ(chmod((game_ + "_MARCHE.EXE").c_str(), mode), 0);
    Download();
    struct stat st;
    ASSERT_EQ(stat((game_ + "_MARCHE.EXE").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
  }
}

// Beside the copy: one new file of a run killed long ago, one that a live
// run holds (its lock, as the writer keeps it), and names that only look
// like such files. The download clears away only the first.
TEST_F(ReplacedFile, ClearsAwayOnlyWhatKilledRunsLeft) {
  FENDORIN_LINUX_ONLY("a live run's hold is an flock(2) lock, and the Windows build clears nothing away");
  WriteFile(game_ + "_MARCHE.EXE.part-4242-0-77", "a killed run's bytes");
  const std::string held = "_MARCHE.EXE.part-4243-1-78";
  WriteFile(game_ + held, "a live run's bytes");
  const int holder = open((game_ + held).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  const std::set<std::string> look_alikes = {"_MARCHE.EXE.part-1", "savegame.dat.part-1-2-3",
                                             "_MARCHE.EXE.bak-1-2-3", "old_MARCHE.EXE.part-1-2-3"};
  for (const std::string& name : look_alikes) WriteFile(game_ + name, "the player's own");

  Download();
  std::set<std::string> expected = look_alikes;
  expected.insert({"_MARCHE.EXE", held});
  EXPECT_EQ(FolderEntries(game_), expected);
  EXPECT_EQ(ReadFile(game_ + held), "a live run's bytes");
  close(holder);
}

}  // namespace
