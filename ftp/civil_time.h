// Calendar arithmetic in UTC, free of the local time zone.
#pragma once

#include <cstdint>

// Days since 1970-01-01 of the proleptic Gregorian date; fields must be valid.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
// Whether year-month-day names a real date.
bool IsValidDate(int64_t year, int month, int day);
// Seconds since 1970-01-01 00:00:00 UTC; fields must be valid.
int64_t UtcSeconds(int64_t year, int month, int day, int hour, int minute, int second);
// The year of a moment in seconds since 1970 UTC.
int64_t YearOf(int64_t seconds);
// A moment as a 32-bit time value: 0 when it lies before 1900 or outside the
// signed 32-bit range, since no time value can stand for it.
int32_t ToTimeValue(int64_t seconds);
