// The system's clock and its calendar of local time, for CTime. Moments are
// seconds since 1970-01-01 00:00:00 UTC, in 64 bits: CTime alone decides what
// fits a time value. platform/clock_posix.cc answers on POSIX systems, from
// the C library's time zone (TZ, else the system's zone);
// platform/clock_win32.cc on Windows, from the user's zone and the system's
// rules for each year.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// Now.
int64_t ClockNow();

// The moment of the local calendar fields in `fields` (tm_year counts from
// 1900, tm_mon from 0; tm_wday, tm_yday and tm_isdst are not read). Fields
// out of range carry over (day 0 is the last day of the month before, month
// 12 is January of the next year). Whether summer time applies is settled by
// the calendar for that date; a local time that a clock change skips is read
// with the offset in force before the change, one that occurs twice gives one
// of its two moments. Nothing when the system cannot place the fields.
std::optional<int64_t> LocalTimeToMoment(const std::tm& fields);

// The local calendar fields of `moment`, with tm_wday, tm_yday and tm_isdst
// filled, as strftime wants them; nothing when the system cannot convert it.
std::optional<std::tm> MomentToLocalTime(int64_t moment);

// Windows only: the calendar follows the system's zone with this key (as the
// registry names it, "W. Europe Standard Time") instead of the user's zone;
// "" goes back to the user's. False, with nothing changed, when the system
// has no such zone. What TZ is for a program on POSIX systems.
bool UseCalendarZone(const std::string& key);
