#include "platform/clock.h"

int64_t ClockNow() { return static_cast<int64_t>(std::time(nullptr)); }

std::optional<int64_t> LocalTimeToMoment(const std::tm& fields) {
  std::tm tm = fields;
  tm.tm_isdst = -1;  // the calendar decides whether summer time applies
  const std::time_t t = std::mktime(&tm);
  // mktime's -1 is also a real moment (one second before the epoch); no time
  // value can hold it, so taking it as a failure loses nothing.
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(t);
}

std::optional<std::tm> MomentToLocalTime(int64_t moment) {
  const std::time_t t = static_cast<std::time_t>(moment);
  if (static_cast<int64_t>(t) != moment) return std::nullopt;
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::nullopt;
  return tm;
}
