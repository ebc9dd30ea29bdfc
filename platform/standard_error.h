// Standard error, where the console backend writes the texts of windows.
// platform/standard_error_posix.cc and standard_error_win32.cc.
#pragma once

#include <string_view>

// Writes `bytes` as they are, at once. On POSIX systems to the C library's
// stderr. On Windows to the standard-error handle that whoever started the
// program passed, and nowhere when none was passed: a windowed program has no
// console and opens none.
void WriteStandardError(std::string_view bytes);
