// CInternetSession: the start of all FTP work. It makes the connections
// (CFtpConnection, ftp_connection.h) that searches (CFtpFileFind,
// ftp_file_find.h) and downloads run on, owns them and ends them.
//
// Every operation is synchronous and bounded in time, however a server
// trickles (InternetOptions, 60 s each unless SetTimeouts says otherwise):
// connecting takes at most the connect limit for all of a name's addresses
// together, a later address starting 250 ms after the one before unless that
// one failed first; each reply must be complete within the reply limit of its
// command (the greeting of the connect, a transfer's final reply of the end of
// its data), preliminary replies included; the server's data connection must
// come within the reply limit of the command; and a transfer fails once fewer
// than 1 KiB arrived in the last 60 s. Data connections are active (the server
// connects to the client). One control connection serves everything done on a
// CFtpConnection.
//
// The conversation of one update run, in order, with the replies each step
// takes and what any other reply means for the caller. A search or download
// that fails returns FALSE and leaves the connection usable for the next
// step, unless the control connection itself failed (see the end).
//
//   connect    greeting 2xx (220); a 120 first is passed over.
//              Other: GetFtpConnection throws 12003 with the reply (421 ...).
//   USER name  230 or 202: logged in, no PASS.  331: PASS follows.
//              Other (530, 332 ...): throws 12003 with the reply.
//   PASS word  230 or 202: logged in.
//              Other (530, and 332, since no account is ever sent): throws
//              12003 with the reply. A user name or password holding a line
//              break is never sent: 12013 / 12014.
//   FindFile(remote path):
//   PORT       2xx. Other: FALSE (the run: "empty directory", wParam -1).
//   LIST path  1xx, the listing on the data connection, then 226 or 250:
//              TRUE when it held an entry. Other final reply (450, 550 ...),
//              no data connection, or no entry: FALSE, as for PORT.
//   FindNamedFile("_MARCHE.EXE"):
//   PORT, LIST _MARCHE.EXE   as above, but only an entry named _MARCHE.EXE
//              in any ASCII case, without control characters, answers (a
//              server may list its whole folder); FALSE is "not found" for
//              the run (wParam 0).
//   FindNextFile sends nothing.
//   GetLastWriteTime, once per search, not for a folder:
//   MDTM name  213 YYYYMMDDHHMMSS: that time, UTC.  500 or 502: MLST.
//              Other (550 ...) or a malformed time: the listing's time, read
//              as UTC (to the minute, or the day for older files).
//   GetFile(name, local), only when the remote file is newer:
//   TYPE I     2xx. Other: FALSE, the local file untouched.
//   PORT       2xx. Other: FALSE, as for TYPE.
//   RETR name  (the name as listed) 1xx, the bytes on the data connection,
//              then 226 or 250: TRUE once every byte came (as many as the
//              listing or SIZE and "(N bytes)" in the 1xx reply said) and the
//              file is in place. A byte beyond that size ends it at once.
//              Other (450, 550, and 426 or 451 in the middle): FALSE, the old
//              local file stays as it was and nothing is left beside it
//              (the run: "download failed", wParam 0).
//   CInternetSession::Close:
//   QUIT       any reply, or none within 2 s (the reply limit if shorter);
//              then the connection is closed. Never fails.
//
// Sent only in some cases:
//   EPRT |2|addr|port|  instead of PORT when the control connection runs
//              over IPv6. Replies as for PORT.
//   MLST name  after MDTM answered 500 or 502 (not implemented): 250 with a
//              "modify=" fact gives the time; other: the listing's time.
//   SIZE name  between TYPE I and PORT when the latest search did not list
//              the file's size: 213 N is the size the download must reach;
//              other: the size stays unknown, no failure.
//   TYPE A     before a listing when a download left the type at I. A fresh
//              session is in ASCII, so the update run never sends it.
//   LIST       without a path for FindFile(nullptr) or FindFile("").
//
// The data connection: the client listens on the control connection's own
// local address and takes the server's connection whether it comes before
// or after the 1xx reply; a connection from any other host is closed unread.
//
// A failure of the control connection itself (time-out, reset, end of
// stream, bytes that are not FTP) ends the connection for good: during
// GetFtpConnection it throws 12002 (timed out), 12030 or 12031 (dropped),
// 12152 (not FTP); later, the operation and every one after it on that
// connection return FALSE. So does data slower than the slowest pace, data
// beyond the announced size, and a download given up because the local file
// could not be written: the server's next replies could no longer be matched
// to commands.
//
// Why the latest operation failed stays known, in English, for diagnostics:
// the exception's Failure() for GetFtpConnection, the connection's
// GetLastFailure() for searches and downloads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ftp/internet_constants.h"
#include "ftp/internet_exception.h"
#include "ftp/internet_options.h"
#include "platform/types.h"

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
  // (the text is its reply, e.g. "530 Login incorrect."); its Failure() names
  // the step ("connect to HOST port 21", "greeting", "USER name", "PASS").
  // The session owns the connection; it stays valid until the session is
  // destroyed.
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
