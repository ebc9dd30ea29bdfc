// Local paths on Windows: GetFileAttributesW, which does not follow a link
// (a reparse point) either. Paths are in the ANSI code page.
#include <windows.h>

#include "ftp/local_file.h"
#include "platform/code_page.h"

bool LocalPathTaken(const std::string& path) {
  return !path.empty() && GetFileAttributesW(WideFromAnsi(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
