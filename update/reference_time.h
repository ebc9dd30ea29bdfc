// The reference date of the command line as a time value, and the comparison
// that decides whether the remote file is newer.
#pragma once

#include <string_view>

#include "platform/cstring.h"
#include "platform/ctime.h"

// The value of `text` read like a decimal integer: leading white space
// skipped, one "+" or "-", then digits up to the first other character; 0
// when no digit follows. Saturates instead of overflowing.
int ReadDecimal(std::string_view text);

// Local midnight at the start of the day that `ref_date` ("dd/mm/yyyy") names:
// day from characters 0-1, month from 3-4, year from the last four of the
// first ten (6-9 in a whole date). The separators at 2 and 5 are not looked
// at, and positions past the end of a shorter text add nothing. Days and
// months out of range carry over (31/02/1999 is 3 March,
// 00/00/1999 is 30 November 1998). -1 when the year lies outside 1969..2039
// before or after the months are carried, or the moment lies before the epoch
// or past 2^31 - 1 seconds.
CTime ReferenceTime(const CString& ref_date);

// Whether the remote file counts as newer: strictly later, as signed 32-bit
// numbers. An invalid reference (-1) is older than every valid time.
bool IsLater(CTime remote, CTime reference);
