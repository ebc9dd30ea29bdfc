/*
 * Converts between proleptic Gregorian dates and seconds since 1970-01-01 UTC by counting in
 * 400-year eras of 146097 days, with years that start on March 1 so the leap day falls last. Floor
 * division keeps dates before 1970 in the right era and day.
 */
#include "ftp/civil_time.h"

#include <limits>

namespace {

// Rounds toward minus infinity, unlike plain division: FloorDiv(-1, 400) is 0 - 1 = -1, where -1 /
// 400 gives 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count with the previous year, so 2000-02-29 is computed as month 11 of
  // 1999.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

bool IsValidDate(int64_t year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int limit = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= limit;
}

int64_t UtcSeconds(int64_t year, int month, int day, int hour, int minute, int second) {
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
         hour * 3600 + minute * 60 + second;
}

int64_t YearOf(int64_t seconds) {
  // Inverse of DaysFromCivil, year only.
  int64_t z = FloorDiv(seconds, 86400) + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // Adds back the year that DaysFromCivil took off for January and February.
  return yoe + era * 400 + (m <= 2);
}

int32_t ToTimeValue(int64_t seconds) {
  static const int64_t kYear1900 = UtcSeconds(1900, 1, 1, 0, 0, 0);
  if (seconds < kYear1900) return 0;
  if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(seconds);
}
