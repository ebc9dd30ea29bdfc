// A local folder that cannot take the new file: a full file system and a
// read-only one. The real program against a real FTP server: the download
// fails cleanly (the *download failed* line, wParam 0), the game's old copy
// stays as it was and no temporary file is left beside it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/update_run.h"

namespace {

constexpr uint32_t kUpdateDone = 1125;
const std::string kOldCopy(200 * 1024, 'o');   // the game's copy, fits the small file system
const std::string kNewFile(2 * 1024 * 1024, 'n');  // larger than the whole file system

// A 1 MiB tmpfs of its own, unmounted at the end; `error` says why there is none.
class SmallFileSystem {
 public:
  SmallFileSystem() : dir_(MakeTempDir("tmpfs")) {
    if (mount("fendorin-test", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0)
      error_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (error_.empty()) umount2(dir_.c_str(), MNT_DETACH);
  }
  // Makes the mounted file system read-only, for root as well.
  bool MakeReadOnly() {
    return mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
  }
  const std::string& dir() const { return dir_; }
  const std::string& error() const { return error_; }

 private:
  std::string dir_, error_;
};

// One run that must fail its download into `local_dir` and leave the old copy.
void ExpectCleanDownloadFailure(const std::string& local_dir) {
  std::string root = MakeTempDir("ftproot");
  PutServedFile(root, "_MARCHE.EXE", kNewFile, 2000000000);  // 2033: newer than the reference date
  FENDORIN_START_FTP_SERVER(server, NamedAccount(root));

  UpdateRun run = DefaultRun(server->host());
  run.local_dir = local_dir + "/";
  run.ref_date = "23/12/1998";
  UpdateRunResult r = RunUpdateProgram(run);

  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0].message, kUpdateDone);
  EXPECT_EQ(r.messages[0].wparam, 0u) << r.log << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.log.rfind("Nome file: _MARCHE.EXE; NON scaricato (errore GET FTP) alle ", 0), 0u) << r.log;
  EXPECT_EQ(r.log.find("\r\n"), r.log.size() - 2) << "one line: " << r.log;
  EXPECT_TRUE(ReadFile(local_dir + "/_MARCHE.EXE") == kOldCopy) << "the old copy changed";
  EXPECT_EQ(FolderEntries(local_dir), std::set<std::string>{"_MARCHE.EXE"});
}

TEST(LocalFolderFaults, FullFileSystemKeepsTheOldCopy) {
  SmallFileSystem fs;
  if (!fs.error().empty()) GTEST_SKIP() << "cannot mount a tmpfs here (" << fs.error() << "): needs root";
  WriteFile(fs.dir() + "/_MARCHE.EXE", kOldCopy);
  ExpectCleanDownloadFailure(fs.dir());
}

TEST(LocalFolderFaults, ReadOnlyFolderKeepsTheOldCopy) {
  SmallFileSystem fs;
  if (!fs.error().empty()) GTEST_SKIP() << "cannot mount a tmpfs here (" << fs.error() << "): needs root";
  WriteFile(fs.dir() + "/_MARCHE.EXE", kOldCopy);
  // File modes would not stop root; a read-only mount stops everyone.
  ASSERT_TRUE(fs.MakeReadOnly()) << std::strerror(errno);
  ExpectCleanDownloadFailure(fs.dir());
}

}  // namespace
