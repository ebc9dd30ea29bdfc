// Which listed names are entries of a search.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The entry name for a `listed` name of a search for `search` (the name given
// to LIST, possibly empty). Some servers echo the searched path in front of
// each name ("dir/file" for a search of "dir"); that prefix is removed. What is
// left must be a plain name: "", ".", ".." and anything that still holds "/"
// or "\" are not entries (nothing), so a listing can never name a file outside
// the folder it describes.
std::optional<std::string> EntryName(std::string_view listed, std::string_view search);

// Whether entry name `name` is the file `wanted` (a plain name): equal
// ignoring the case of ASCII letters, as a server on a case-insensitive file
// system may store it, and free of control characters (bytes below 0x20 and
// 0x7F), which no name we act on may hold.
bool IsEntryNamed(std::string_view name, std::string_view wanted);
