// Atomic files on Windows.
//
// Supports: the new file beside the path, named path + ".part-<pid>-<n>-<ticks>"
// and created with CREATE_NEW (never an existing file), with the security of
// any new file in that folder; FlushFileBuffers before it is put in place;
// ReplaceFileW over an existing file (on Windows it keeps that file's
// attributes and security, as writing over it would; Wine 8's only renames),
// MoveFileExW with MOVEFILE_WRITE_THROUGH where none is there,
// MOVEFILE_REPLACE_EXISTING only when replacing. A folder or a read-only
// file at the path is not replaced. On every failure the old file stays as
// it was and the new one is deleted. Paths are in the ANSI code page and go
// to the wide calls converted from it.
// Leaves out: hiding the new file while it is written, and removing it when
// the process is killed (POSIX systems can do both with an unnamed file);
// flushing the folder, which Windows offers no call for.
#include <windows.h>

#include <atomic>

#include "ftp/atomic_file.h"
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
  return path + L".part-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) +
         L"-" + std::to_wstring(GetTickCount64() % 1000000007ULL);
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
  const bool ok = n.file != INVALID_HANDLE_VALUE && FlushFileBuffers(n.file) != 0 && CloseFile(n) &&
                  Place(n.temp_path, n.path, replace);
  if (ok) n.temp_path.clear();
  else error_ = SystemErrorText(GetLastError());
  Discard();
  return ok;
}
