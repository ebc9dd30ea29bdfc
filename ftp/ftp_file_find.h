// CFtpFileFind: searches on one CFtpConnection, one at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ftp/internet_constants.h"
#include "ftp/listing_parser.h"
#include "platform/cstring.h"
#include "platform/ctime.h"
#include "platform/types.h"

class CFtpConnection;

class CFtpFileFind {
 public:
  explicit CFtpFileFind(CFtpConnection* connection, DWORD_PTR context = 1);
  ~CFtpFileFind();
  CFtpFileFind(const CFtpFileFind&) = delete;
  CFtpFileFind& operator=(const CFtpFileFind&) = delete;

  // Closes the previous search, then lists `name` (nullptr: the current
  // directory) with LIST in ASCII mode. TRUE when at least one entry came back;
  // FALSE for a missing, empty or unlistable path and on any failure, whose
  // cause the connection keeps (CFtpConnection::GetLastFailure). Never
  // throws. Entries are names without "/" or "\" other than "." and "..", with
  // an echoed search path removed. The current directory is left as it is.
  // `flags` has no effect: listings are always fetched fresh.
  BOOL FindFile(const char* name = nullptr, DWORD flags = INTERNET_FLAG_RELOAD);
  // Lists the file `name` (a plain name) like FindFile, but only an entry that
  // is that file answers: the first whose name equals `name` ignoring the case
  // of ASCII letters and holds no control character (IsEntryNamed). A server
  // that ignores the argument and lists a whole folder is still answered; one
  // that lists only other names is not (FALSE). GetFileName then gives the
  // name as the server spells it, the one to download it by.
  BOOL FindNamedFile(const char* name, DWORD flags = INTERNET_FLAG_RELOAD);
  // The first call makes the first answering entry current and says whether
  // more answered. Only that entry is kept (the listing is read in constant
  // memory), so later calls return FALSE and leave the current entry as it is.
  BOOL FindNextFile();
  // The current entry's last-write time as a time value: from MDTM (or MLST)
  // in UTC, asked once on the first call, else from the listing read as UTC;
  // 0 when the time lies before 1900 or beyond the 32-bit range. FALSE, and
  // `t` untouched, when there is no current entry.
  BOOL GetLastWriteTime(CTime& t) const;
  // The current entry's name; "" without one.
  CString GetFileName() const;
  // Ends the search. Idempotent.
  void Close();

 private:
  // The search both Find functions run; `wanted` as FindNamedFile takes it.
  BOOL Search(const char* name, std::optional<std::string> wanted);

  CFtpConnection* connection_;
  std::string search_;
  std::optional<ListingEntry> first_;
  uint64_t count_ = 0;
  bool current_ = false;
  mutable std::optional<int64_t> server_time_;  // asked lazily
  mutable bool server_time_asked_ = false;
};
