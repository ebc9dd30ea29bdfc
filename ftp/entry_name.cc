/*
 * Turns a name from a LIST reply into a plain entry name, and tests whether such a name is the
 * file wanted. EntryName strips the searched path that a server may echo in front of each name. It
 * tries the whole search as a folder first, unless the search holds "*" or "?". Otherwise it tries
 * the folder part of the search. Whatever is left is then checked. IsEntryNamed compares two
 * names, folding only ASCII letters.
 */
#include "ftp/entry_name.h"

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<std::string> EntryName(std::string_view listed, std::string_view search) {
  std::string_view name = listed;
  if (!search.empty()) {
    std::string folder(search);  // the search named a folder: "dir/file" for "dir"
    if (folder.back() != '/') folder += '/';
    // For "dir/f*", parent is "dir/" and "dir/a.exe" becomes "a.exe"; for "dir" there is no slash,
    // parent stays empty and only the folder test applies.
    size_t slash = search.find_last_of('/');
    // the search named a file or pattern in a folder: "dir/file" for "dir/f*"
    std::string_view parent = slash == std::string_view::npos ? std::string_view() : search.substr(0, slash + 1);
    bool pattern = search.find_first_of("*?") != std::string_view::npos;
    if (!pattern && StartsWith(name, folder))
      name.remove_prefix(folder.size());
    else if (!parent.empty() && StartsWith(name, parent))
      name.remove_prefix(parent.size());
  }
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  // A slash still left means a deeper or outside path, such as "dir/sub/file" or "/etc/passwd".
  if (name.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

}  // namespace

bool IsEntryNamed(std::string_view name, std::string_view wanted) {
  // The early size check keeps wanted[i] in range below.
  if (name.size() != wanted.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (IsControl(name[i]) || AsciiLower(name[i]) != AsciiLower(wanted[i])) return false;
  return true;
}
