// The update log against what only POSIX systems put at a file's name (FIFOs,
// devices) and a file that may not grow.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/files.h"
#include "update/update_log.h"

namespace {

const char kTimeText[] = "14:05:09, il 23/12/1998";

// Runs `body` in a child that the alarm ends after 20 s; its exit code, or
// 128 + the signal that ended it.
int InChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(20);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One run's use of the log at `path`: 0 when the log could not be opened and
// nothing threw; 1 when it was opened.
int RunRefused(const std::string& path) {
  UpdateLog log;
  const bool opened = log.Open(path.c_str());
  log.Write(LogLine::Downloaded, "_MARCHE.EXE", kTimeText);
  log.Close();
  return opened ? 1 : 0;
}

// Whatever is named log.txt, only a regular file takes the line: a FIFO
// (which would block the open for ever without a reader) or a device costs
// the line and nothing else, and nothing reaches it.
TEST(UpdateLogPosix, OnlyARegularFileTakesTheLine) {
  const std::string dir = MakeTempDir("log");
  const std::string fifo = dir + "/fifo.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string to_null = dir + "/null.txt";
  ASSERT_EQ(symlink("/dev/null", to_null.c_str()), 0);

  EXPECT_EQ(InChild([&] { return RunRefused(fifo); }), 0) << "a FIFO nobody reads";
  EXPECT_EQ(InChild([&] { return RunRefused(to_null); }), 0) << "a device";

  // A FIFO with a reader: the open would succeed, the line must not go in.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(InChild([&] { return RunRefused(fifo); }), 0) << "a FIFO someone reads";
  char byte;
  EXPECT_LE(read(reader, &byte, 1), 0) << "nothing was written into the FIFO";
  close(reader);

  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO stays what it was";
}

// A file that may not grow (the file-size limit, in a child of its own):
// the write fails, and the failure goes no further than the lost line.
TEST(UpdateLogPosix, AFailingWriteIsSwallowed) {
  const std::string path = MakeTempDir("log") + "/log.txt";
  WriteFile(path, "old");
  EXPECT_EQ(InChild([&] {
              signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
              const rlimit limit{3, 3};
              if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
              UpdateLog log;
              if (!log.Open(path.c_str())) return 11;
              try {
                log.Write(LogLine::Downloaded, "_MARCHE.EXE", kTimeText);
                log.Close();
              } catch (...) {
                return 12;
              }
              return 0;
            }),
            0);
  EXPECT_EQ(ReadFile(path), "old");
}

}  // namespace
