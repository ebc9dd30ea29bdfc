// A fresh folder named "Città" for the Windows tests of paths in the ANSI
// code page: the host writes the name in code page 1252, where à is the
// byte 0xE0, and the system's wide calls must find the folder whose UTF-16
// name has U+00E0. Windows only (tests/support/code_page_folder_win32.cc).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct CodePageFolder {
  std::string ansi;            // its path as the host writes it, "...\Citt\xE0"
  std::filesystem::path wide;  // the same folder, for checking by its UTF-16 name
};

// Makes the folder inside a fresh one (MakeTempDir(tag)). Nothing, with the
// reason in `why`, when the ANSI code page is not 1252.
std::optional<CodePageFolder> MakeCodePageFolder(const std::string& tag, std::string* why);

// The whole file at `path`; "" when it cannot be read.
std::string ReadFileAt(const std::filesystem::path& path);
