#include "ftp/ftp_file_find.h"

#include "ftp/civil_time.h"
#include "ftp/control_connection.h"
#include "ftp/data_transfer.h"
#include "ftp/entry_name.h"
#include "ftp/ftp_connection.h"
#include "ftp/internet_exception.h"
#include "ftp/listing_reader.h"
#include "ftp/mdtm.h"

namespace {

// A listing is small per line; a modest buffer keeps the search light.
constexpr size_t kListingBuffer = 64 * 1024;

// The path under which the server knows entry `name` of a search for `search`.
// A search for a file lists the file itself, under the name the server stores
// (servers on case-insensitive file systems answer "_MARCHE.EXE" with
// "_marche.exe"); a search for a folder lists what it holds.
std::string PathOfEntry(const std::string& search, const std::string& name) {
  if (search.empty()) return name;
  size_t slash = search.find_last_of('/');
  std::string base = slash == std::string::npos ? search : search.substr(slash + 1);
  std::string parent = slash == std::string::npos ? std::string() : search.substr(0, slash + 1);
  if (IsEntryNamed(name, base) || search.find_first_of("*?") != std::string::npos)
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

BOOL CFtpFileFind::FindFile(const char* name, DWORD) { return Search(name, std::nullopt); }

BOOL CFtpFileFind::FindNamedFile(const char* name, DWORD) {
  if (!name || !*name) return Search(name, std::nullopt);
  std::string path(name);
  return Search(name, path.substr(path.find_last_of('/') + 1));
}

BOOL CFtpFileFind::Search(const char* name, std::optional<std::string> wanted) {
  Close();
  if (!connection_) return FALSE;
  ControlConnection* control = connection_->usable_control();
  if (!control) return connection_->Fail(connection_->LostConnection());
  search_ = name ? name : "";
  connection_->SetListedSize({}, std::nullopt);
  const std::string list = search_.empty() ? std::string("LIST") : "LIST " + search_;
  try {
    if (!control->SetType('A')) return connection_->Fail(control->Failure(control->last_reply()));
    ListingReader reader(search_, CTime::GetCurrentTime().GetTime(), wanted);
    TransferResult result = RunActiveTransfer(
        *control, list,
        [&reader](const char* data, size_t n) {
          reader.Feed(std::string_view(data, n));
          return true;
        },
        kListingBuffer);
    reader.Finish();
    if (!result.completed) return connection_->Fail(control->Failure(result.cause));
    if (reader.count() == 0) {
      if (reader.listed() == 0) return connection_->Fail({list, "the listing held no entries"});
      return connection_->Fail({list, "none of the " + std::to_string(reader.listed()) +
                                          " entries listed is named " + *wanted});
    }
    first_ = reader.first();
    count_ = reader.count();
    // The entry a download will fetch knows its size from here on.
    if (count_ == 1 || wanted) connection_->SetListedSize(PathOfEntry(search_, first_->name), first_->size);
    connection_->ClearLastFailure();
    return TRUE;
  } catch (const CInternetException& e) {
    // A failed search is reported by its result, and its cause kept.
    return connection_->Fail(control->broken() ? control->broken_by() : FtpFailure{list, e.Cause()});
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
