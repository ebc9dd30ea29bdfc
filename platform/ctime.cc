#include "platform/ctime.h"

#include <ctime>
#include <limits>

CTime::CTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // mktime's -1 is also a real moment (one second before the epoch), which is
  // out of range here all the same.
  if (t < 0 || t > std::numeric_limits<int32_t>::max())
    t_ = -1;
  else
    t_ = static_cast<int32_t>(t);
}

CTime CTime::GetCurrentTime() {
  std::time_t now = std::time(nullptr);
  if (now < 0 || now > std::numeric_limits<int32_t>::max()) return CTime(-1);
  return CTime(static_cast<int32_t>(now));
}

CString CTime::Format(const char* format) const {
  std::time_t t = t_;
  std::tm tm{};
  if (t_ < 0 || !localtime_r(&t, &tm)) return CString();
  char buf[256];
  size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return CString(std::string(buf, n));
}
