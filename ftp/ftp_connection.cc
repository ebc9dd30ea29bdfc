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

BOOL CFtpConnection::GetFile(const char* remote, const char* local, BOOL fail_if_exists, DWORD, DWORD flags,
                             DWORD_PTR) {
  ControlConnection* control = usable_control();
  if (!control || !remote || !*remote || !local || !*local) return FALSE;
  if (fail_if_exists && LocalPathTaken(local)) return FALSE;
  try {
    bool binary = (flags & 3) != FTP_TRANSFER_TYPE_ASCII;
    if (!control->SetType(binary ? 'I' : 'A')) return FALSE;
    std::optional<uint64_t> size;
    // The listing and SIZE count bytes as stored, which only a binary transfer
    // delivers. The search that found the file has listed its size already;
    // SIZE is asked only when it did not.
    if (binary && listed_size_ && listed_path_ == remote)
      size = listed_size_;
    else if (binary)
      size = SizeFromSizeReply(control->Command(std::string("SIZE ") + remote).Text());

    AtomicFile file;
    if (!file.Open(local)) return FALSE;
    TransferResult result = RunActiveTransfer(
        *control, std::string("RETR ") + remote,
        [&file](const char* data, size_t n) { return file.Write(data, n); }, kDownloadBuffer);
    // The size in the 150 reply counts stored bytes too.
    bool complete = result.completed && (!size || *size == result.received) &&
                    (!binary || !result.announced || *result.announced == result.received);
    if (!complete) return FALSE;  // `file` discards itself
    return file.Commit(!fail_if_exists) ? TRUE : FALSE;
  } catch (const CInternetException&) {
    return FALSE;  // the result is the only report GetFile makes
  } catch (const std::bad_alloc&) {
    return FALSE;  // no room for the buffer: as failed as any other download
  }
}
