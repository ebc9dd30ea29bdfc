#include "platform/ctime.h"

#include <ctime>
#include <limits>
#include <string>

#include "platform/clock.h"

namespace {

constexpr int32_t kInvalid = -1;

// A moment as a time value, or -1 outside 0 .. 2^31 - 1.
int32_t ToTimeValue(std::optional<int64_t> moment) {
  if (!moment || *moment < 0 || *moment > std::numeric_limits<int32_t>::max()) return kInvalid;
  return static_cast<int32_t>(*moment);
}

// Whether `v` fits an int field of struct tm.
bool FitsField(int64_t v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

}  // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second) : t_(kInvalid) {
  // Taking off the tm offsets in 64 bits: year INT_MIN or month INT_MIN would
  // overflow int.
  const int64_t tm_year = int64_t{year} - 1900;
  const int64_t tm_mon = int64_t{month} - 1;
  if (!FitsField(tm_year) || !FitsField(tm_mon)) return;
  std::tm tm{};
  tm.tm_year = static_cast<int>(tm_year);
  tm.tm_mon = static_cast<int>(tm_mon);
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  t_ = ToTimeValue(LocalTimeToMoment(tm));
}

CTime CTime::GetCurrentTime() { return CTime(ToTimeValue(ClockNow())); }

CString CTime::Format(const char* format) const {
  if (t_ < 0 || !format) return CString();
  const std::optional<std::tm> tm = MomentToLocalTime(t_);
  if (!tm) return CString();
  if (*format == '\0') return CString();
  // strftime gives 0 both for a buffer too small and for an empty result; a
  // format can only expand so far, so a bounded number of doublings settles it.
  std::string buf(256, '\0');
  for (int attempt = 0; attempt < 12; ++attempt) {
    size_t n = std::strftime(buf.data(), buf.size(), format, &*tm);
    if (n > 0) {
      buf.resize(n);
      return CString(std::move(buf));
    }
    buf.resize(buf.size() * 2);
  }
  return CString();  // the conversions give nothing, e.g. a lone "%p" in a locale without AM/PM
}
