// CFtpConnection: one logged-in FTP connection, made by
// CInternetSession::GetFtpConnection and owned by the session.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ftp/ftp_failure.h"
#include "ftp/internet_constants.h"
#include "platform/types.h"

class ControlConnection;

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
  // the count received, and the first byte beyond it ends the download at
  // once, before it is written. The bytes go into a new
  // file beside `local` that replaces it only on success; on any failure an
  // existing `local` stays as it was and no other file is left. With
  // `fail_if_exists` an existing `local` is never replaced (FALSE). Never
  // throws; a failure's cause is kept (GetLastFailure). `attributes` and
  // `context` have no effect here.
  BOOL GetFile(const char* remote, const char* local, BOOL fail_if_exists = TRUE,
               DWORD attributes = FILE_ATTRIBUTE_NORMAL, DWORD flags = FTP_TRANSFER_TYPE_BINARY,
               DWORD_PTR context = 1);

  // QUIT and close; later operations fail. Idempotent.
  void Close();

  // Why the latest search (CFtpFileFind on this connection) or download
  // failed; empty after one that succeeded. Like the system library's last
  // response, it outlives the operation, for whoever reports it.
  const FtpFailure& GetLastFailure() const { return last_failure_; }

  // For CFtpFileFind: keeps `failure` as the latest and returns FALSE; forgets it.
  BOOL Fail(FtpFailure failure);
  void ClearLastFailure() { last_failure_ = {}; }
  // The failure of an operation on a connection that is closed or broken.
  FtpFailure LostConnection() const;

  // The control connection, or nullptr once closed or broken.
  ControlConnection* usable_control();

  // The size of the plain file `path` as the latest search listed it (nullopt:
  // the latest search listed no such size). A download of that path knows
  // how many bytes must arrive, even from a server without SIZE.
  void SetListedSize(std::string path, std::optional<uint64_t> size);

 private:
  std::unique_ptr<ControlConnection> control_;
  FtpFailure last_failure_;
  std::string listed_path_;
  std::optional<uint64_t> listed_size_;
};
