// CTime: a time value, a signed 32-bit count of seconds since 1970-01-01
// 00:00:00 UTC; -1 marks an invalid value.
#pragma once

#include <cstdint>

#include "platform/cstring.h"

class CTime {
 public:
  CTime() = default;
  explicit CTime(int32_t t) : t_(t) {}
  // The local time of these calendar fields, with daylight-saving time settled
  // by the calendar for that date; fields out of range carry over (day 0 is the
  // last day of the month before, month 13 is January of the next year). -1
  // when the moment is not representable (before 1970-01-01 00:00:00 UTC or
  // past 2^31 - 1 seconds). A local time that a clock change skips is read
  // with the offset in force before the change; one that occurs twice gives
  // one of its two moments.
  CTime(int year, int month, int day, int hour, int minute, int second);

  // Now; -1 when the clock lies outside the 32-bit range.
  static CTime GetCurrentTime();

  int32_t GetTime() const { return t_; }
  // strftime conversions over the local time, of any length; "" when the value
  // is negative or cannot be turned into local time.
  CString Format(const char* format) const;

  friend auto operator<=>(const CTime&, const CTime&) = default;

 private:
  int32_t t_ = 0;
};
