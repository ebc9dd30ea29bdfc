// A file that appears at its path complete or not at all.
//
// The bytes go into a new file in the same folder as the path, one that no
// other writer can pick and that has the permissions of any new file there.
// Commit flushes it to disk and only then puts it in place in one step; an
// existing file it replaces stays exactly as it was until then, and hands its
// permissions on to the new one. Without Commit nothing is left behind, and
// what a writer killed before its Commit left behind goes with the next Open
// of the same path.
//
// One backend per system implements it (atomic_file_posix.cc,
// atomic_file_win32.cc). What a backend
// must do: create the new file exclusively (never open one that exists) and
// hold it (a lock, an open handle without delete sharing) until it is put in
// place or removed; flush it before it is put in place; put it in place with
// the system's atomic rename (replacing, or failing when a file is there),
// giving it the replaced file's permissions (POSIX: the permission bits, and
// owner and group where the process may set them; Windows: ReplaceFileW keeps
// attributes and security); remove it on every other way out; on Open
// remove the new files of earlier writers of the same path that no live
// writer holds, never a file of another name; and on every failure keep the
// system's words for its cause in `error_`. A path is a byte string in the
// system's own encoding (the ANSI code page on Windows).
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

  // Creates the new file for `path`, after removing the new files of `path`
  // that killed writers left behind and nobody holds. False when the folder
  // cannot take one (missing, not writable, `path` empty or naming a folder).
  bool Open(const std::string& path);
  // False when the bytes cannot all be written (e.g. a full disk).
  bool Write(const char* data, size_t n);
  // Flushes, then puts the file in place: over an existing file when
  // `replace` (taking that file's permissions), else only if no file is
  // there (false when one is). False on any failure, which leaves the path
  // untouched and the new file removed. Either way the object is empty
  // afterwards.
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
