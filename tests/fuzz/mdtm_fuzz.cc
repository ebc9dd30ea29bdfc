// MDTM and MLST times: an accepted time formats back to the digits it came from.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "ftp/mdtm.h"

namespace {

// Formats t as fourteen UTC digits YYYYMMDDhhmmss and requires ParseTimestamp14 to give back
// exactly t; for example, t = 0 gives "19700101000000".
void CheckRoundTrip(int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  // A time whose year cannot be held in a tm aborts, so an accepted time must be one gmtime_r can
  // convert.
  if (!gmtime_r(&tt, &tm)) std::abort();
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::optional<int64_t> again = ParseTimestamp14(digits);
  if (!again || *again != t) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Each of the three parsers is held to the same round trip.
  if (auto t = ParseTimestamp14(text)) CheckRoundTrip(*t);
  if (auto t = ParseMdtmReply(text)) CheckRoundTrip(*t);
  if (auto t = ParseMlstModify(text)) CheckRoundTrip(*t);
  return 0;
}
