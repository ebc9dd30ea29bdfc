// A file that appears at its path complete or not at all.
//
// The bytes go into a new file in the same folder as the path (an unnamed
// O_TMPFILE file where the system offers one, else a uniquely named file
// created with O_EXCL), created with the mode of any new file (0666 less the
// umask). Commit flushes it to disk and only then puts it in place with one
// rename; an existing file at the path stays exactly as it was until then.
// Without Commit nothing is left behind (an unnamed file leaves nothing even
// when the process is killed).
#pragma once

#include <cstddef>
#include <string>

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // discards an uncommitted file
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the new file for `path`. False when the folder cannot take one.
  bool Open(const std::string& path);
  bool Write(const char* data, size_t n);
  // fsync, then in place: over an existing file when `replace`, else only if
  // no file is there (false when one is). False on any failure, which leaves
  // the path untouched and the new file removed.
  bool Commit(bool replace);
  // Removes the new file.
  void Discard();

 private:
  bool LinkUnder(const std::string& name);

  std::string path_;
  std::string temp_path_;  // named only when no unnamed file could be had, or once linked
  int fd_ = -1;
};
