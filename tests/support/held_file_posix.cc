/*
 * Holds a file exclusively while the object lives. On Linux this process opens the file, creating
 * it when missing, and takes a non-blocking flock. On a Windows target a wintest helper under Wine
 * holds it; the constructor waits for that helper, and the destructor kills it.
 */
#include "tests/support/held_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/target.h"

HeldFile::HeldFile(const std::string& path) {
  if (!TargetIsWindows()) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0) error_ = path + ": " + std::strerror(errno);
    return;
  }
  holder_ = std::make_unique<Process>(TargetCommand(TargetProgram("wintest"), {"hold", TargetPath(path), "600"}));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls every 20 ms until the helper prints "held". It gives up after 20 s, or sooner if the
  // helper ends first.
  while (holder_->Stdout().find("held") == std::string::npos) {
    if (!holder_->Running() || std::chrono::steady_clock::now() > give_up) {
      error_ = "wintest hold " + path + ": " + holder_->Stdout() + holder_->Stderr();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

HeldFile::~HeldFile() {
  if (fd_ >= 0) close(fd_);
  if (holder_) {
    holder_->Kill(SIGKILL);
    holder_->Wait(std::chrono::seconds(10));
  }
}
