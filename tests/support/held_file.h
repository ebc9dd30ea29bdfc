// A file that another writer of ours holds, held by a process of the build
// under test's system: on Linux by this test process with flock, as a run
// locks log.txt around its line and a download its new file; for a Windows
// build by a Windows program under Wine (`wintest hold`): open without delete
// sharing and locked whole with LockFileEx, as the Windows build does both.
// Made when missing; let go when the object goes.
#pragma once

#include <memory>
#include <string>

class Process;

class HeldFile {
 public:
  explicit HeldFile(const std::string& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Empty once the file is held; otherwise why it is not.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::unique_ptr<Process> holder_;
  std::string error_;
};
