/*
 * Builds a test folder whose last name has a non-ASCII letter, in two spellings: code page 1252
 * bytes for the host and UTF-16 for the wide calls. It also reads whole files by wide path.
 */
#include "tests/support/code_page_folder.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#include "tests/support/files.h"

std::optional<CodePageFolder> MakeCodePageFolder(const std::string& tag, std::string* why) {
  // Only in code page 1252 does byte 0xE0 stand for U+00E0, so only then do the two spellings name
  // one folder.
  if (GetACP() != 1252) {
    *why = "the ANSI code page is " + std::to_string(GetACP()) + ", not 1252";
    return std::nullopt;
  }
  const std::string dir = MakeTempDir(tag);
  CodePageFolder folder{dir + "\\Citt\xE0", std::filesystem::path(dir) / L"Citt\u00E0"};
  // Created through the UTF-16 name with the throwing overload, so a failure ends the test with an
  // exception.
  std::filesystem::create_directory(folder.wide);
  return folder;
}

std::string ReadFileAt(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
