// Atomic files on Windows.
//
// Supports: the new file beside the path, named path + ".part-<pid>-<n>-<ticks>"
// (ftp/part_file_name.h) and created with CREATE_NEW (never an existing
// file), with the security of any new file in that folder, and held open
// without sharing until it is put in place; FlushFileBuffers before it is put
// in place; ReplaceFileW over an existing file, which keeps that file's
// attributes and security on Windows (Wine 8's only renames: the attributes
// that mean something to the user, hidden, system, archive and not indexed,
// are therefore also given to the new file before it goes in place),
// MoveFileExW with MOVEFILE_WRITE_THROUGH where none is there,
// MOVEFILE_REPLACE_EXISTING only when replacing. A folder or a read-only
// file at the path is not replaced. On every failure the old file stays as
// it was and the new one is deleted. Open first deletes the new files of
// earlier writers of the same path: DeleteFileW fails on the file of a
// writer still at work (held without delete sharing), so only what killed
// writers left goes; look-alike names, folders and links stay. Paths are in
// the ANSI code page and go to the wide calls converted from it.
// Leaves out: hiding the new file while it is written, and removing it when
// the process is killed (POSIX systems can do both with an unnamed file);
// flushing the folder, which Windows offers no call for; holding the new
// file in the moment between its close and the replace, in which a writer
// cleaning up could take it (the download then fails, the old file intact).
#include <windows.h>

#include <atomic>

#include "ftp/atomic_file.h"
#include "ftp/part_file_name.h"
#include "platform/code_page.h"
#include "platform/system_file.h"

struct AtomicFile::Native {
  std::wstring path;
  std::wstring temp_path;  // empty once it is in place
  HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

// A name beside `path` that no other writer picks: process, a counter and the clock.
std::wstring TempNameFor(const std::wstring& path) {
  static std::atomic<unsigned> counter{0};
  const std::string suffix = PartFileSuffix(GetCurrentProcessId(), counter++, GetTickCount64() % 1000000007ULL);
  return path + std::wstring(suffix.begin(), suffix.end());  // digits and ".part-": ASCII
}

// Where `path`'s folder ends: the length of its part up to the last
// separator ("\\", "/", or the ":" of a drive-relative "C:name").
size_t FolderLength(const std::wstring& path) {
  const size_t end = path.find_last_of(L"\\/:");
  return end == std::wstring::npos ? 0 : end + 1;
}

// Whether `entry` is a name TempNameFor gives for a path whose file name is `file_name`.
bool IsTempNameOf(const std::wstring& entry, const std::wstring& file_name) {
  if (entry.compare(0, file_name.size(), file_name) != 0 || entry.size() == file_name.size()) return false;
  std::string suffix;
  for (size_t i = file_name.size(); i < entry.size(); ++i) {
    if (entry[i] >= 0x80) return false;
    suffix += static_cast<char>(entry[i]);
  }
  return IsPartFileSuffix(suffix);
}

// Deletes what killed writers of `path` left: the new files of that path
// that no writer holds. A live writer holds its file without delete sharing,
// so deleting it fails and it stays.
void RemoveLeftovers(const std::wstring& path) {
  const std::wstring folder = path.substr(0, FolderLength(path));
  const std::wstring file_name = path.substr(folder.size());
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW((path + L".part-*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;  // none, or a folder Open then fails on
  do {
    // A folder or a link of that name is nobody's new file.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (IsTempNameOf(found.cFileName, file_name)) DeleteFileW((folder + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Gives the new file `file` the attributes of the file at `path` that a
// replace keeps: hidden, system, archive, not indexed. Nothing when no file
// is there. Read-only is never given: such a file is not replaced. A refusal
// leaves the new file's own attributes, no reason to fail the download.
void TakeAttributes(HANDLE file, const std::wstring& path) {
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD old = GetFileAttributesW(path.c_str());
  if (old == INVALID_FILE_ATTRIBUTES || (old & FILE_ATTRIBUTE_DIRECTORY) || !(old & kKept)) return;
  FILE_BASIC_INFO info{};  // times left 0: unchanged
  info.FileAttributes = old & kKept;
  SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
}

bool CloseFile(AtomicFile::Native& n) {
  if (n.file == INVALID_HANDLE_VALUE) return true;
  const bool closed = CloseHandle(n.file) != 0;
  n.file = INVALID_HANDLE_VALUE;
  return closed;
}

// Puts the closed file `temp` at `path`.
bool Place(const std::wstring& temp, const std::wstring& path, bool replace) {
  if (!replace) return MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  // A folder is never replaced. Windows' ReplaceFileW refuses one; Wine 8's
  // puts the file in its place and the folder's contents are lost.
  const DWORD there = GetFileAttributesW(path.c_str());
  if (there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (ReplaceFileW(path.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return true;
  // Without a backup name ReplaceFileW leaves both files under their names on
  // failure. When there was nothing to replace, a move puts the file there.
  if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  return MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

void AtomicFile::Discarder::operator()(Native* native) const {
  CloseFile(*native);  // the file is deleted next; how it closed does not matter
  if (!native->temp_path.empty()) DeleteFileW(native->temp_path.c_str());
  delete native;
}

bool AtomicFile::Open(const std::string& path) {
  Discard();
  error_ = SystemErrorText(ERROR_INVALID_NAME);
  if (path.empty() || path.back() == '\\' || path.back() == '/') return false;
  std::wstring wide = WideFromAnsi(path);
  if (wide.empty()) return false;  // not a text of the code page
  error_.clear();
  RemoveLeftovers(wide);
  native_.reset(new Native{std::move(wide), {}, INVALID_HANDLE_VALUE});
  Native& n = *native_;
  for (int attempt = 0; n.file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    const std::wstring name = TempNameFor(n.path);
    n.file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (n.file != INVALID_HANDLE_VALUE) {
      n.temp_path = name;
    } else if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  if (n.file == INVALID_HANDLE_VALUE) {
    error_ = SystemErrorText(GetLastError());
    Discard();
  }
  return native_ != nullptr;
}

bool AtomicFile::Write(const char* data, size_t n) {
  if (!native_ || native_->file == INVALID_HANDLE_VALUE) return false;
  while (n > 0) {
    const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    DWORD written = 0;
    if (!WriteFile(native_->file, data, chunk, &written, nullptr)) {
      error_ = SystemErrorText(GetLastError());
      return false;
    }
    if (written == 0) {
      error_ = SystemErrorText(ERROR_DISK_FULL);
      return false;
    }
    data += written;
    n -= written;
  }
  return true;
}

bool AtomicFile::Commit(bool replace) {
  if (!native_) return false;
  Native& n = *native_;
  // The file must be closed before it can be renamed or replace another.
  if (replace && n.file != INVALID_HANDLE_VALUE) TakeAttributes(n.file, n.path);
  const bool ok = n.file != INVALID_HANDLE_VALUE && FlushFileBuffers(n.file) != 0 && CloseFile(n) &&
                  Place(n.temp_path, n.path, replace);
  if (ok) n.temp_path.clear();
  else error_ = SystemErrorText(GetLastError());
  Discard();
  return ok;
}
