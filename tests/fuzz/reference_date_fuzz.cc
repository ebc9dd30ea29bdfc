// The reference date: either invalid (-1) or the moment a local day begins.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "update/reference_time.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "Europe/Rome", 1);  // a zone with daylight-saving time
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CTime t = ReferenceTime(CString(text));
  int32_t v = t.GetTime();
  if (v == -1) return 0;
  if (v < 0) std::abort();
  std::time_t tt = v;
  std::tm tm{};
  if (!localtime_r(&tt, &tm)) std::abort();
  // Local midnight (when the end of summer time repeats midnight, as in Rome on
  // 1 October 1972, either one); where the start of summer time skips midnight
  // (Rome, 3 June 1973), the first moment of that day, one second after the
  // day before ended.
  const bool midnight = tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0;
  if (!midnight) {
    std::time_t before = tt - 1;
    std::tm prev{};
    if (!localtime_r(&before, &prev)) std::abort();
    if (prev.tm_yday == tm.tm_yday && prev.tm_year == tm.tm_year) std::abort();
  }
  if (!IsLater(CTime(v + 1), t) || IsLater(t, t)) std::abort();
  return 0;
}
