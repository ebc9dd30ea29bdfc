#include "ftp/ftp_file_find.h"

#include "ftp/civil_time.h"
#include "ftp/control_connection.h"
#include "ftp/data_transfer.h"
#include "ftp/ftp_connection.h"
#include "ftp/internet_exception.h"
#include "ftp/listing_reader.h"
#include "ftp/mdtm.h"

namespace {

// A listing is small per line; a modest buffer keeps the search light.
constexpr size_t kListingBuffer = 64 * 1024;

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The path under which the server knows entry `name` of a search for `search`.
// A search for a file lists the file itself, under the name the server stores
// (servers on case-insensitive file systems answer "_MARCHE.EXE" with
// "_marche.exe"); a search for a folder lists what it holds.
std::string PathOfEntry(const std::string& search, const std::string& name) {
  if (search.empty()) return name;
  size_t slash = search.find_last_of('/');
  std::string base = slash == std::string::npos ? search : search.substr(slash + 1);
  std::string parent = slash == std::string::npos ? std::string() : search.substr(0, slash + 1);
  if (SameNameIgnoringCase(base, name) || search.find_first_of("*?") != std::string::npos)
    return parent + name;
  return search + (search.back() == '/' ? "" : "/") + name;
}

// The server's own UTC time of `path`: MDTM, else MLST where MDTM is unknown.
std::optional<int64_t> ServerTime(ControlConnection& control, const std::string& path) {
  FtpReply reply = control.Command("MDTM " + path);
  if (reply.code == 213 && !reply.lines.empty()) return ParseMdtmReply(reply.lines.front());
  if (reply.code != 500 && reply.code != 502) return std::nullopt;
  reply = control.Command("MLST " + path);
  if (reply.code != 250) return std::nullopt;
  for (const std::string& line : reply.lines)
    if (!line.empty() && line[0] == ' ') return ParseMlstModify(line);
  return std::nullopt;
}

}  // namespace

CFtpFileFind::CFtpFileFind(CFtpConnection* connection, DWORD_PTR) : connection_(connection) {}

CFtpFileFind::~CFtpFileFind() { Close(); }

void CFtpFileFind::Close() {
  search_.clear();
  first_.reset();
  count_ = 0;
  current_ = false;
  server_time_.reset();
  server_time_asked_ = false;
}

BOOL CFtpFileFind::FindFile(const char* name, DWORD) {
  Close();
  ControlConnection* control = connection_ ? connection_->usable_control() : nullptr;
  if (!control) return FALSE;
  search_ = name ? name : "";
  connection_->SetListedSize({}, std::nullopt);
  try {
    if (!control->SetType('A')) return FALSE;
    ListingReader reader(search_, CTime::GetCurrentTime().GetTime());
    TransferResult result = RunActiveTransfer(
        *control, search_.empty() ? std::string("LIST") : "LIST " + search_,
        [&reader](const char* data, size_t n) {
          reader.Feed(std::string_view(data, n));
          return true;
        },
        kListingBuffer);
    reader.Finish();
    if (!result.completed || reader.count() == 0) return FALSE;
    first_ = reader.first();
    count_ = reader.count();
    if (count_ == 1) connection_->SetListedSize(PathOfEntry(search_, first_->name), first_->size);
    return TRUE;
  } catch (const CInternetException&) {
    return FALSE;  // a failed search is reported by its result alone
  }
}

BOOL CFtpFileFind::FindNextFile() {
  if (!first_ || current_) return FALSE;
  current_ = true;
  return count_ > 1 ? TRUE : FALSE;
}

BOOL CFtpFileFind::GetLastWriteTime(CTime& t) const {
  if (!current_) return FALSE;
  if (!server_time_asked_) {
    server_time_asked_ = true;
    ControlConnection* control = connection_ ? connection_->usable_control() : nullptr;
    // A folder has no MDTM; its listed time is all there is.
    if (control && !first_->is_dir) {
      try {
        server_time_ = ServerTime(*control, PathOfEntry(search_, first_->name));
      } catch (const CInternetException&) {
        // The listing's time stands in for a server that cannot say more.
      }
    }
  }
  t = CTime(ToTimeValue(server_time_ ? *server_time_ : first_->time));
  return TRUE;
}


CString CFtpFileFind::GetFileName() const { return current_ ? CString(first_->name) : CString(); }
