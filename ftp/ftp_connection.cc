#include "ftp/ftp_connection.h"

#include <new>

#include "ftp/announced_size.h"
#include "ftp/atomic_file.h"
#include "ftp/control_connection.h"
#include "ftp/data_transfer.h"
#include "ftp/internet_exception.h"
#include "ftp/local_file.h"

namespace {

// Large reads keep the per-byte cost down; the buffer is the only memory a
// download needs, whatever the file's size.
constexpr size_t kDownloadBuffer = 1 << 20;

}  // namespace

CFtpConnection::CFtpConnection(std::unique_ptr<ControlConnection> control) : control_(std::move(control)) {}

CFtpConnection::~CFtpConnection() { Close(); }

void CFtpConnection::Close() {
  if (control_) control_->Quit();
}

void CFtpConnection::SetListedSize(std::string path, std::optional<uint64_t> size) {
  listed_path_ = std::move(path);
  listed_size_ = size;
}

ControlConnection* CFtpConnection::usable_control() {
  return control_ && !control_->broken() ? control_.get() : nullptr;
}

BOOL CFtpConnection::Fail(FtpFailure failure) {
  last_failure_ = std::move(failure);
  return FALSE;
}

FtpFailure CFtpConnection::LostConnection() const {
  if (control_ && !control_->broken_by().empty()) return control_->broken_by();
  return {"", "the connection is closed"};
}

BOOL CFtpConnection::GetFile(const char* remote, const char* local, BOOL fail_if_exists, DWORD, DWORD flags,
                             DWORD_PTR) {
  last_failure_ = {};
  if (!remote || !*remote || !local || !*local) return Fail({"RETR", "no remote or local file name"});
  ControlConnection* control = usable_control();
  if (!control) return Fail(LostConnection());
  const std::string local_path = local;
  if (fail_if_exists && LocalPathTaken(local_path)) return Fail({"create " + local_path, "a file is there already"});
  try {
    bool binary = (flags & 3) != FTP_TRANSFER_TYPE_ASCII;
    if (!control->SetType(binary ? 'I' : 'A')) return Fail(control->Failure(control->last_reply()));
    std::optional<uint64_t> size;
    // The listing and SIZE count bytes as stored, which only a binary transfer
    // delivers. The search that found the file has listed its size already;
    // SIZE is asked only when it did not.
    if (binary && listed_size_ && listed_path_ == remote)
      size = listed_size_;
    else if (binary)
      size = SizeFromSizeReply(control->Command(std::string("SIZE ") + remote).Text());

    AtomicFile file;
    if (!file.Open(local_path)) return Fail({"create " + local_path, file.error()});
    bool write_failed = false;
    TransferResult result = RunActiveTransfer(
        *control, std::string("RETR ") + remote,
        [&file, &write_failed](const char* data, size_t n) {
          write_failed = !file.Write(data, n);
          return !write_failed;
        },
        kDownloadBuffer, TransferLimit{binary ? size : std::nullopt, binary});
    // `file` discards itself on every way out but the last.
    if (write_failed) return Fail({"write " + local_path, file.error()});
    if (!result.completed) return Fail(control->broken() ? control->broken_by() : control->Failure(result.cause));
    // The size in the 150 reply counts stored bytes too.
    std::optional<uint64_t> short_of;
    if (size && *size != result.received)
      short_of = size;
    else if (binary && result.announced && *result.announced != result.received)
      short_of = result.announced;
    if (short_of)
      return Fail(control->Failure("only " + std::to_string(result.received) + " of the announced " +
                                   std::to_string(*short_of) + " bytes arrived"));
    if (!file.Commit(!fail_if_exists)) return Fail({"replace " + local_path, file.error()});
    return TRUE;
  } catch (const CInternetException& e) {
    // The result is the only report GetFile makes; the cause is kept.
    return Fail(control->broken() ? control->broken_by() : control->Failure(e.Cause()));
  } catch (const std::bad_alloc&) {
    return Fail(control->Failure("out of memory"));  // as failed as any other download
  }
}
