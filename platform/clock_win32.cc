// The clock and the local calendar on Windows, through the system's zone
// data alone.
//
// Supports: the system clock (GetSystemTimeAsFileTime); local time in the
// user's zone (GetDynamicTimeZoneInformation) by the rules of each date's own
// year (GetTimeZoneInformationForYear), years before the zone's first
// dynamic entry by that entry's rules as Windows documents it (Wine 8 answers
// them with today's rules instead); a user who switched off the automatic
// summer time keeps the zone's fixed rules; a local time that a clock change
// skips is read with the offset in force before the change, one that occurs
// twice as standard time, as the C library does on Linux; the zone named by
// UseCalendarZone instead of the user's.
// Leaves out: the C runtime's time functions and TZ (msvcrt misreads a Unix
// TZ such as "Europe/Rome", which Wine copies into the process environment);
// dates outside the years 1601 to 30827, which SYSTEMTIME cannot hold; a
// change of rules at New Year in the zone's data, which dates of the last and
// first hours of a year read by the rules of the UTC year.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "platform/clock.h"

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSeconds1601To1970 = 11'644'473'600;
// The last second a FILETIME holds (its ticks must fit a signed 64-bit value).
constexpr int64_t kLastSecond = std::numeric_limits<int64_t>::max() / kTicksPerSecond;

// The zone chosen by UseCalendarZone; empty: the user's.
std::wstring g_zone_key;

// Seconds since 1601-01-01 00:00:00 of the calendar fields of `t`.
std::optional<int64_t> SecondsOf(const SYSTEMTIME& t) {
  FILETIME f;
  if (!SystemTimeToFileTime(&t, &f)) return std::nullopt;
  const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
  return ticks / kTicksPerSecond;
}

// The calendar fields, day of the week included, of `seconds` since 1601.
std::optional<SYSTEMTIME> FieldsOf(int64_t seconds) {
  if (seconds < 0 || seconds > kLastSecond) return std::nullopt;
  const uint64_t ticks = static_cast<uint64_t>(seconds * kTicksPerSecond);
  const FILETIME f{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME t;
  if (!FileTimeToSystemTime(&f, &t)) return std::nullopt;
  return t;
}

DYNAMIC_TIME_ZONE_INFORMATION ZoneNamed(const std::wstring& key) {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  key.copy(zone.TimeZoneKeyName, std::size(zone.TimeZoneKeyName) - 1);
  return zone;
}

std::optional<DYNAMIC_TIME_ZONE_INFORMATION> CurrentZone() {
  if (!g_zone_key.empty()) return ZoneNamed(g_zone_key);
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return std::nullopt;
  return zone;
}

// The years of the zone's table of rules by year ("Dynamic DST" in the
// registry), when it has one.
std::optional<std::pair<DWORD, DWORD>> DynamicYears(const wchar_t* key) {
  const std::wstring path =
      std::wstring(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\") + key + L"\\Dynamic DST";
  DWORD first = 0, last = 0, size = sizeof first;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"FirstEntry", RRF_RT_REG_DWORD, nullptr, &first, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  size = sizeof last;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"LastEntry", RRF_RT_REG_DWORD, nullptr, &last, &size) !=
          ERROR_SUCCESS ||
      first > last)
    return std::nullopt;
  return std::make_pair(first, last);
}

// The zone's rules for `year`.
std::optional<TIME_ZONE_INFORMATION> RulesFor(int year) {
  std::optional<DYNAMIC_TIME_ZONE_INFORMATION> zone = CurrentZone();
  if (!zone) return std::nullopt;
  TIME_ZONE_INFORMATION rules{};
  if (zone->DynamicDaylightTimeDisabled) {
    // The user's fixed rules, the same every year (no summer time at all
    // when automatic adjustment is off).
    rules.Bias = zone->Bias;
    rules.StandardBias = zone->StandardBias;
    rules.DaylightBias = zone->DaylightBias;
    rules.StandardDate = zone->StandardDate;
    rules.DaylightDate = zone->DaylightDate;
    return rules;
  }
  const bool named = zone->TimeZoneKeyName[0] != L'\0';
  if (named) {
    if (const auto years = DynamicYears(zone->TimeZoneKeyName))
      year = std::clamp<int>(year, static_cast<int>(years->first), static_cast<int>(years->second));
  }
  if (!GetTimeZoneInformationForYear(static_cast<USHORT>(year), named ? &*zone : nullptr, &rules))
    return std::nullopt;
  return rules;
}

// The local clock's reading, in seconds since 1601, at the moment `utc`
// (seconds since 1601).
std::optional<int64_t> LocalAt(int64_t utc) {
  const std::optional<SYSTEMTIME> at = FieldsOf(utc);
  if (!at) return std::nullopt;
  const std::optional<TIME_ZONE_INFORMATION> rules = RulesFor(at->wYear);
  if (!rules) return std::nullopt;
  SYSTEMTIME local;
  if (!SystemTimeToTzSpecificLocalTime(&*rules, &*at, &local)) return std::nullopt;
  return SecondsOf(local);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

int64_t ClockNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<int64_t>(ticks / kTicksPerSecond) - kSeconds1601To1970;
}

std::optional<int64_t> LocalTimeToMoment(const std::tm& fields) {
  // Months carry into years; every other field is counted in seconds from the
  // first of that month, so that it may run over in either direction.
  const int64_t year = int64_t{1900} + fields.tm_year + FloorDiv(fields.tm_mon, 12);
  const int64_t month = fields.tm_mon - FloorDiv(fields.tm_mon, 12) * 12 + 1;
  if (year < 1601 || year > 30827) return std::nullopt;
  SYSTEMTIME first{};
  first.wYear = static_cast<WORD>(year);
  first.wMonth = static_cast<WORD>(month);
  first.wDay = 1;
  const std::optional<int64_t> month_start = SecondsOf(first);
  if (!month_start) return std::nullopt;
  const int64_t local = *month_start + (int64_t{fields.tm_mday} - 1) * 86400 + int64_t{fields.tm_hour} * 3600 +
                        int64_t{fields.tm_min} * 60 + fields.tm_sec;
  const std::optional<SYSTEMTIME> date = FieldsOf(local);
  if (!date) return std::nullopt;
  const std::optional<TIME_ZONE_INFORMATION> rules = RulesFor(date->wYear);
  if (!rules) return std::nullopt;

  // The reading as standard time, else as summer time: whichever the clock
  // shows at that moment. Standard first, so that a time shown twice is read
  // as standard time.
  const int64_t standard = local + (int64_t{rules->Bias} + rules->StandardBias) * 60;
  const int64_t summer = local + (int64_t{rules->Bias} + rules->DaylightBias) * 60;
  for (int64_t candidate : {standard, summer}) {
    if (LocalAt(candidate) == local) return candidate - kSeconds1601To1970;
  }
  // The clock skips `local`: read it with the offset in force just before the
  // change, the offset at the earlier of the two readings.
  const int64_t before = std::min(standard, summer);
  const std::optional<int64_t> shown = LocalAt(before);
  if (!shown) return std::nullopt;
  return local - (*shown - before) - kSeconds1601To1970;
}

std::optional<std::tm> MomentToLocalTime(int64_t moment) {
  if (moment > kLastSecond - kSeconds1601To1970) return std::nullopt;
  const int64_t utc = moment + kSeconds1601To1970;
  const std::optional<int64_t> local = LocalAt(utc);
  if (!local) return std::nullopt;
  const std::optional<SYSTEMTIME> t = FieldsOf(*local);
  if (!t) return std::nullopt;
  SYSTEMTIME new_year{};
  new_year.wYear = t->wYear;
  new_year.wMonth = 1;
  new_year.wDay = 1;
  const std::optional<int64_t> year_start = SecondsOf(new_year);
  const std::optional<TIME_ZONE_INFORMATION> rules = RulesFor(t->wYear);
  if (!year_start || !rules) return std::nullopt;
  std::tm tm{};
  tm.tm_year = t->wYear - 1900;
  tm.tm_mon = t->wMonth - 1;
  tm.tm_mday = t->wDay;
  tm.tm_hour = t->wHour;
  tm.tm_min = t->wMinute;
  tm.tm_sec = t->wSecond;
  tm.tm_wday = t->wDayOfWeek;
  tm.tm_yday = static_cast<int>((*local - *year_start) / 86400);
  const int64_t standard_offset = -(int64_t{rules->Bias} + rules->StandardBias) * 60;
  tm.tm_isdst = *local - utc != standard_offset ? 1 : 0;
  return tm;
}

bool UseCalendarZone(const std::string& key) {
  if (key.empty()) {
    g_zone_key.clear();
    return true;
  }
  const std::wstring wide(key.begin(), key.end());  // zone keys are ASCII
  DYNAMIC_TIME_ZONE_INFORMATION zone = ZoneNamed(wide);
  TIME_ZONE_INFORMATION rules;
  if (!GetTimeZoneInformationForYear(2000, &zone, &rules)) return false;
  g_zone_key = wide;
  return true;
}
