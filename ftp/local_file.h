// Questions about local paths, answered by the system's own file calls.
//
// One backend per system (local_file_posix.cc, local_file_win32.cc). A path is a byte string in the
// system's own encoding (the ANSI code page on Windows).
#pragma once

#include <string>

// True when anything at all is at `path`: a file, a folder, or a link, even
// one whose target is missing (a link is not followed). False for "" and when
// the path cannot be looked at.
bool LocalPathTaken(const std::string& path);
