// CTime in named time zones, which the C library takes from TZ.
#include "platform/ctime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/support/zone_test.h"

namespace {

// A zone name for TZ, the fields as CTime takes them (month from 1) and the expected time value,
// -1 when invalid.
struct FieldCase {
  const char* zone;
  int year, month, day, hour, minute, second;
  int32_t expected;
};

using CTimeFields = ZoneTest;

// For example, Rome's 1998-12-23 00:00 is 23:00 UTC the day before at UTC+1: 914371200 - 3600 =
// 914367600.
TEST_F(CTimeFields, LocalFieldsGiveTheMomentWithSummerTimeSettledAndCarryOver) {
  const FieldCase cases[] = {
      {"UTC", 1970, 1, 1, 0, 0, 0, 0},
      {"UTC", 1998, 12, 23, 14, 5, 9, 914421909},
      {"Europe/Rome", 1998, 12, 23, 0, 0, 0, 914367600},   // winter: UTC+1
      {"Europe/Rome", 1998, 7, 1, 0, 0, 0, 899244000},     // summer: UTC+2
      {"Europe/Rome", 1999, 2, 31, 0, 0, 0, 920415600},    // = 3 March 1999
      {"Europe/Rome", 1999, 0, 0, 0, 0, 0, 912380400},     // = 30 November 1998
      {"Europe/Rome", 1999, 1, 32, 0, 0, 0, 917823600},    // = 1 February 1999
      {"Europe/Rome", 1998, 13, 1, 0, 0, 0, 915145200},    // = 1 January 1999
      {"Europe/Rome", 1998, 12, 23, 24, 0, 0, 914454000},  // hour 24 = next day
      {"Europe/Rome", 2021, 3, 28, 2, 30, 0, 1616895000},  // skipped hour: offset before the change
      {"America/New_York", 1969, 12, 31, 19, 0, 0, 0},     // the epoch, west of UTC
      {"UTC", 2038, 1, 19, 3, 14, 7, INT32_MAX},
  };
  for (const FieldCase& c : cases) {
    // The zone is set before each CTime, as the constructor reads the fields in the zone then in
    // force.
    Zone(c.zone);
    EXPECT_EQ(CTime(c.year, c.month, c.day, c.hour, c.minute, c.second).GetTime(), c.expected)
        << c.zone << " " << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":"
        << c.minute << ":" << c.second;
  }
}

// Each row falls just outside 0 .. 2^31 - 1 or far beyond it, and Rome's 1970-01-01 00:00 is
// -3600; the INT_MIN and INT_MAX rows must give -1 rather than wrap.
TEST_F(CTimeFields, MomentsOutsideTheRangeAreInvalid) {
  const FieldCase cases[] = {
      {"UTC", 1969, 12, 31, 23, 59, 59, -1},          // one second before the epoch
      {"UTC", 1969, 12, 31, 23, 59, 58, -1},
      {"Europe/Rome", 1970, 1, 1, 0, 0, 0, -1},       // 23:00 UTC the day before
      {"UTC", 2038, 1, 19, 3, 14, 8, -1},             // one past 2^31 - 1
      {"UTC", 2100, 1, 1, 0, 0, 0, -1},
      {"UTC", 1900, 1, 1, 0, 0, 0, -1},
      {"UTC", INT_MIN, INT_MIN, 1, 0, 0, 0, -1},      // no overflow on the way
      {"UTC", INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, -1},
  };
  for (const FieldCase& c : cases) {
    Zone(c.zone);
    EXPECT_EQ(CTime(c.year, c.month, c.day, c.hour, c.minute, c.second).GetTime(), c.expected)
        << c.zone << " " << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":"
        << c.minute << ":" << c.second;
  }
}

using CTimeFormat = ZoneTest;

// One fixed value shows 14:05 in Rome and 13:05 in UTC, because Format converts to the zone in
// force at the call.
TEST_F(CTimeFormat, FormatsInLocalTime) {
  Zone("Europe/Rome");
  const CTime t(1998, 12, 23, 14, 5, 9);
  EXPECT_EQ(t.Format("%H:%M:%S, il %d/%m/%Y"), "14:05:09, il 23/12/1998");
  Zone("UTC");
  EXPECT_EQ(t.Format("%H:%M:%S, il %d/%m/%Y"), "13:05:09, il 23/12/1998");
  EXPECT_EQ(CTime(0).Format("%d/%m/%Y %H:%M:%S"), "01/01/1970 00:00:00");
  EXPECT_EQ(CTime(INT32_MAX).Format("%d/%m/%Y %H:%M:%S"), "19/01/2038 03:14:07");
}

// Negative values, empty formats and null formats all return before strftime is ever called.
TEST_F(CTimeFormat, InvalidValuesAndEmptyFormatsGiveEmptyText) {
  Zone("UTC");
  EXPECT_EQ(CTime(-1).Format("%Y"), "");
  EXPECT_EQ(CTime(INT32_MIN).Format("%Y"), "");
  EXPECT_EQ(CTime(0).Format(""), "");
  EXPECT_EQ(CTime(0).Format(nullptr), "");
}

// 400 copies of "%Y-" make 2000 bytes, beyond the first 256-byte buffer: Format must double it
// three times, to 2048, instead of cutting the text.
TEST_F(CTimeFormat, LongResultsAreNotCut) {
  Zone("UTC");
  std::string format, expected;
  for (int i = 0; i < 400; ++i) {
    format += "%Y-";
    expected += "1970-";
  }
  EXPECT_EQ(CTime(0).Format(format.c_str()).str(), expected);
}

}  // namespace
