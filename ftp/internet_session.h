// The FTP client classes the update run works with: an Internet session, FTP
// connections made by it, and a finder that searches one connection.
//
// Every operation is synchronous and bounded in time: connecting may take the
// connect time-out, every other wait ends after the idle time-out without
// progress (both 60 s unless SetTimeouts says otherwise). Data connections are
// active (the server connects to the client). One control connection serves
// everything done on a CFtpConnection.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ftp/error_text.h"
#include "ftp/internet_exception.h"
#include "ftp/internet_options.h"
#include "ftp/listing_parser.h"
#include "platform/cstring.h"
#include "platform/ctime.h"
#include "platform/types.h"

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FTP_TRANSFER_TYPE_ASCII = 1;
constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 2;
constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;

class ControlConnection;
class CFtpConnection;

class CInternetSession {
 public:
  // Opens a session. Nothing it does can fail on this system, but the caller
  // is prepared for a CInternetException.
  explicit CInternetSession(const char* agent = nullptr, DWORD_PTR context = 1,
                            DWORD access = INTERNET_OPEN_TYPE_PRECONFIG, const char* proxy = nullptr,
                            const char* bypass = nullptr, DWORD flags = 0);
  ~CInternetSession();  // calls Close
  CInternetSession(const CInternetSession&) = delete;
  CInternetSession& operator=(const CInternetSession&) = delete;

  // Contacts server:port (0 means 21) and logs in. user == nullptr: anonymous
  // login (user "anonymous", password `password` or "anonymous@"). Only active
  // mode exists: `passive` is accepted and ignored. Throws CInternetException:
  // 12007 empty or unknown host, 12029 refused or unreachable, 12002 timed out,
  // 12030/12031 dropped, 12152 not an FTP server, 12003 refused by the server
  // (the text is its reply, e.g. "530 Login incorrect."). The session owns the
  // connection; it stays valid until the session is destroyed.
  CFtpConnection* GetFtpConnection(const char* server, const char* user = nullptr, const char* password = nullptr,
                                   INTERNET_PORT port = 0, BOOL passive = FALSE);

  // Ends every connection (QUIT, then close). Idempotent.
  void Close();

  // Time limits for connections made from now on.
  void SetTimeouts(InternetOptions options) { options_ = options; }

  const std::string& agent() const { return agent_; }

 private:
  std::string agent_;
  InternetOptions options_ = DefaultInternetOptions();
  std::vector<std::unique_ptr<CFtpConnection>> connections_;
};

class CFtpConnection {
 public:
  explicit CFtpConnection(std::unique_ptr<ControlConnection> control);
  ~CFtpConnection();
  CFtpConnection(const CFtpConnection&) = delete;
  CFtpConnection& operator=(const CFtpConnection&) = delete;

  // Downloads `remote` to `local` (TYPE I for a binary transfer, then RETR).
  // TRUE only when the server confirmed the end of the transfer (226/250) and
  // every byte arrived: a size the server announced (the latest search's
  // listing of `remote`, else SIZE, and "(N bytes)" in its 150 reply) must match
  // the count received. The bytes go into a new
  // file beside `local` that replaces it only on success; on any failure an
  // existing `local` stays as it was and no other file is left. With
  // `fail_if_exists` an existing `local` is never replaced (FALSE). Never
  // throws. `attributes` and `context` have no effect here.
  BOOL GetFile(const char* remote, const char* local, BOOL fail_if_exists = TRUE,
               DWORD attributes = FILE_ATTRIBUTE_NORMAL, DWORD flags = FTP_TRANSFER_TYPE_BINARY,
               DWORD_PTR context = 1);

  // QUIT and close; later operations fail. Idempotent.
  void Close();

  // The control connection, or nullptr once closed or broken.
  ControlConnection* usable_control();

  // The size of the plain file `path` as the latest search listed it (nullopt:
  // the latest search listed no such size). A download of that path knows
  // how many bytes must arrive, even from a server without SIZE.
  void SetListedSize(std::string path, std::optional<uint64_t> size);

 private:
  std::unique_ptr<ControlConnection> control_;
  std::string listed_path_;
  std::optional<uint64_t> listed_size_;
};

class CFtpFileFind {
 public:
  explicit CFtpFileFind(CFtpConnection* connection, DWORD_PTR context = 1);
  ~CFtpFileFind();
  CFtpFileFind(const CFtpFileFind&) = delete;
  CFtpFileFind& operator=(const CFtpFileFind&) = delete;

  // Closes the previous search, then lists `name` (nullptr: the current
  // directory) with LIST in ASCII mode. TRUE when at least one entry came back;
  // FALSE for a missing, empty or unlistable path and on any failure. Never
  // throws. Entries are names without "/" or "\" other than "." and "..", with
  // an echoed search path removed. The current directory is left as it is.
  // `flags` has no effect: listings are always fetched fresh.
  BOOL FindFile(const char* name = nullptr, DWORD flags = INTERNET_FLAG_RELOAD);
  // The first call makes the first entry current and says whether more
  // followed it. Only the first entry is kept (the listing is read in constant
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
  CFtpConnection* connection_;
  std::string search_;
  std::optional<ListingEntry> first_;
  uint64_t count_ = 0;
  bool current_ = false;
  mutable std::optional<int64_t> server_time_;  // asked lazily
  mutable bool server_time_asked_ = false;
};
