// A local folder that cannot take the new file: a full file system and a
// read-only one. The real program against a real FTP server: the download
// fails cleanly (the *download failed* line, wParam 0, a diagnostic line with
// the system's words), the game's old copy stays as it was and no temporary
// file is left beside it. And a server that floods far more than it announced
// cannot fill the file system.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fault_server.h"
#include "tests/support/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"

namespace {

constexpr uint32_t kUpdateDone = 1125;
const std::string kOldCopy(200 * 1024, 'o');   // the game's copy, fits the small file system
const std::string kNewFile(2 * 1024 * 1024, 'n');  // larger than the whole file system

// A tmpfs of its own (1 MiB unless told), unmounted at the end; `error` says
// why there is none.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& size = "1m") : dir_(MakeTempDir("tmpfs")) {
    const std::string options = "size=" + size + ",mode=0755";
    if (CurrentTarget() == Target::kWin32)
      // Wine's server opens the files, and 32-bit Wine's runs in a chroot
      // whose mounts were copied when it started (scripts/test-win32-i686.sh).
      error_ = "32-bit Wine's server would not see a file system mounted after it started";
    else if (mount("fendorin-test", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
      error_ = std::string(std::strerror(errno)) + ": needs root";
  }
  // Bytes in use on it now.
  long long Used() const {
    struct statvfs v;
    if (statvfs(dir_.c_str(), &v) != 0) return -1;
    return static_cast<long long>(v.f_blocks - v.f_bfree) * static_cast<long long>(v.f_frsize);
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

// One run that must fail its download into `local_dir` and leave the old copy;
// its diagnostic line names `step` and `cause` ("write", "No space left on
// device"), and the file as the program wrote its name.
void ExpectCleanDownloadFailure(const std::string& local_dir, const std::string& step, const std::string& cause) {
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
  EXPECT_EQ(DiagnosticLines(r.err),
            std::vector<std::string>{"Fendorin: download failed: " + step + " " +
                                     TargetPath(local_dir + "/_MARCHE.EXE") + ": " + TargetSystemWords(cause)})
      << r.err;
}

TEST(LocalFolderFaults, FullFileSystemKeepsTheOldCopy) {
  SmallFileSystem fs;
  if (!fs.error().empty()) GTEST_SKIP() << "no tmpfs of its own here: " << fs.error();
  WriteFile(fs.dir() + "/_MARCHE.EXE", kOldCopy);
  ExpectCleanDownloadFailure(fs.dir(), "write", "No space left on device");
}

TEST(LocalFolderFaults, ReadOnlyFolderKeepsTheOldCopy) {
  SmallFileSystem fs;
  if (!fs.error().empty()) GTEST_SKIP() << "no tmpfs of its own here: " << fs.error();
  WriteFile(fs.dir() + "/_MARCHE.EXE", kOldCopy);
  // File modes would not stop root; a read-only mount stops everyone.
  ASSERT_TRUE(fs.MakeReadOnly()) << std::strerror(errno);
  ExpectCleanDownloadFailure(fs.dir(), "create", "Read-only file system");
}

// A server that announces 1000 bytes (in its listing and its 150 reply) and
// sends 200 MiB: the download stops at the first byte beyond 1000, so the
// 50 MiB file system never holds more than a page of it, and fails.
TEST(LocalFolderFaults, FloodNeverFillsTheFileSystem) {
  SmallFileSystem fs("50m");
  if (!fs.error().empty()) GTEST_SKIP() << "no tmpfs of its own here: " << fs.error();
  TestServer server = StartFakeServer("flood", {"--size", "1000", "--flood", std::to_string(200 << 20)});
  if (!server.process && server.skip) GTEST_SKIP() << server.reason;
  ASSERT_TRUE(server.process) << server.reason;
  WriteFile(fs.dir() + "/_MARCHE.EXE", kOldCopy);
  const long long before = fs.Used();

  UpdateRun run = DefaultRun(server.host);
  run.local_dir = fs.dir() + "/";
  run.ref_date = "01/01/1990";
  BackgroundUpdateRun background(run);
  long long peak = before;
  while (background.Running()) {
    peak = std::max(peak, fs.Used());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  UpdateRunResult r = background.Finish(std::chrono::seconds(60));
  std::printf("flood of 200 MiB for 1000 announced bytes: at most %lld bytes more on the file system\n",
              peak - before);

  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0].wparam, 0u) << r.err;
  EXPECT_EQ(r.log.rfind("Nome file: _MARCHE.EXE; NON scaricato (errore GET FTP) alle ", 0), 0u) << r.log;
  EXPECT_LE(peak - before, 64 * 1024) << "the flood reached the disk";
  EXPECT_TRUE(ReadFile(fs.dir() + "/_MARCHE.EXE") == kOldCopy) << "the old copy changed";
  EXPECT_EQ(FolderEntries(fs.dir()), std::set<std::string>{"_MARCHE.EXE"});
  EXPECT_EQ(DiagnosticLines(r.err),
            std::vector<std::string>{"Fendorin: download failed: RETR _MARCHE.EXE: more than the announced 1000 bytes"});
}

}  // namespace
