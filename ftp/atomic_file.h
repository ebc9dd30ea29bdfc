// A file that appears at its path complete or not at all.
//
// The bytes go into a new file in the same folder as the path, one that no
// other writer can pick and that has the permissions of any new file there.
// Commit flushes it to disk and only then puts it in place in one step; an
// existing file at the path stays exactly as it was until then. Without
// Commit nothing is left behind.
//
// One backend per system implements it (atomic_file_posix.cc). What a backend
// must do: create the new file exclusively (never open one that exists),
// flush it before it is put in place, put it in place with the system's
// atomic rename (replacing, or failing when a file is there), and remove it
// on every other way out; and on every failure keep the system's words for
// its cause in `error_`. A path is a byte string in the system's own
// encoding (the ANSI code page on Windows).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile() = default;  // discards an uncommitted file
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the new file for `path`. False when the folder cannot take one
  // (missing, not writable, `path` empty or naming a folder).
  bool Open(const std::string& path);
  // False when the bytes cannot all be written (e.g. a full disk).
  bool Write(const char* data, size_t n);
  // Flushes, then puts the file in place: over an existing file when
  // `replace`, else only if no file is there (false when one is). False on
  // any failure, which leaves the path untouched and the new file removed.
  // Either way the object is empty afterwards.
  bool Commit(bool replace);
  // Removes the new file.
  void Discard() { native_.reset(); }
  // After Open, Write or Commit failed: why, in the system's words ("No space
  // left on device"); "" when the system gave none.
  const std::string& error() const { return error_; }

  // The backend's state of one new file.
  struct Native;

 private:
  // Removes the new file and frees `native`; defined by the backend.
  struct Discarder {
    void operator()(Native* native) const;
  };
  std::unique_ptr<Native, Discarder> native_;
  std::string error_;
};
