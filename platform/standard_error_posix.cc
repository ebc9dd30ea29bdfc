/*
 * Sends the bytes to the C library's stderr, then flushes them straight away.
 */
#include <cstdio>

#include "platform/standard_error.h"

void WriteStandardError(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}
