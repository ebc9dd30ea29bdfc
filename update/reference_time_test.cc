#include "update/reference_time.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/support/zone_test.h"

namespace {

TEST(ReadDecimal, ReadsLikeAtoi) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"23", 23},     {"07", 7},      {" 7", 7},      {"\t\n7", 7},   {"+7", 7},
      {"-7", -7},     {"7/", 7},      {"1998", 1998}, {"19a8", 19},   {"", 0},
      {"ab", 0},      {"+", 0},       {"-", 0},       {"+-1", 0},     {" - 1", 0},
      {"x1", 0},      {"99999999999", INT_MAX},       {"-99999999999", INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadDecimal(c.text), c.value) << '"' << c.text << '"';
}

struct RefCase {
  const char* zone;
  const char* ref_date;
  int32_t expected;  // seconds since the epoch, or -1
};

using ReferenceTimeTest = ZoneTest;

TEST_F(ReferenceTimeTest, IsLocalMidnightOfTheDateWithCarryOver) {
  const RefCase cases[] = {
      {"Europe/Rome", "23/12/1998", 914367600},   // 22 Dec 23:00 UTC
      {"Europe/Rome", "23.12.1998", 914367600},   // separators are not looked at
      {"Europe/Rome", "23-12-1998", 914367600},
      {"Europe/Rome", "23x12y1998", 914367600},
      {"UTC", "23/12/1998", 914371200},
      {"America/New_York", "23/12/1998", 914389200},
      {"Europe/Rome", "01/07/1998", 899244000},   // summer time: UTC+2
      {"Europe/Rome", "31/02/1999", 920415600},   // = 3 March 1999
      {"Europe/Rome", "00/00/1999", 912380400},   // = 30 November 1998
      {"Europe/Rome", "32/01/1999", 917823600},   // = 1 February 1999
      {"Europe/Rome", "01/13/1998", 915145200},   // = 1 January 1999
      {"Europe/Rome", "01/00/1999", 912466800},   // month 0 = December 1998
      {"Europe/Rome", " 1/ 2/1999", 917823600},   // leading blanks are skipped
      {"Europe/Rome", "+1/+2/+999", -1},          // year 999
      {"Europe/Rome", "23/12/1998 trailing", 914367600},  // only positions 6..9 make the year
      {"UTC", "01/01/1970", 0},
      {"UTC", "19/01/2038", 2147472000},          // the last whole day in range
      {"UTC", "20/01/2038", -1},                  // midnight past 2^31 - 1
      {"UTC", "31/12/2038", -1},
      {"America/New_York", "32/12/1969", 18000},  // 1 Jan 1970 05:00 UTC: a 1969 year that is valid
      {"America/New_York", "01/13/1969", 18000},  // month 13 of 1969: January 1970
      {"UTC", "31/12/1969", -1},
      {"Europe/Rome", "32/12/1969", -1},          // 31 Dec 1969 23:00 UTC: before the epoch
      {"Europe/Rome", "01/01/1970", -1},          // ditto: east of UTC midnight is still 1969
      {"UTC", "01/01/2040", -1},                  // year out of range
      {"UTC", "01/01/1968", -1},
      {"UTC", "01/00/1969", -1},                  // December 1968 once the months are carried
      {"UTC", "01/13/2039", -1},                  // January 2040 once the months are carried
      {"UTC", "01/25/2037", -1},                  // January 2039, yet past 2^31 - 1
      {"UTC", "", -1},                            // nothing: year 0
      {"UTC", "ab/cd/efgh", -1},
      {"UTC", "23/12/98", -1},                    // the last four characters: year 2
      {"UTC", "23/12", -1},                       // year 3; nothing past the end
      // A command line that ends inside the date: the year is its last four
      // characters, the month "/1" reads as 0, so 1 December 1998.
      {"UTC", "1/1/1999", 912470400},
  };
  for (const RefCase& c : cases) {
    Zone(c.zone);
    EXPECT_EQ(ReferenceTime(c.ref_date).GetTime(), c.expected) << c.zone << " \"" << c.ref_date << '"';
  }
}

TEST_F(ReferenceTimeTest, DecidesWhetherTheRemoteFileIsLater) {
  Zone("Europe/Rome");
  const CTime reference = ReferenceTime("23/12/1998");
  const struct {
    CTime remote;
    bool later;
  } cases[] = {
      {CTime(1998, 12, 23, 10, 0, 0), true},   // 10:00 that day
      {CTime(1998, 12, 23, 0, 0, 0), false},   // exactly midnight: equal is not later
      {CTime(1998, 12, 23, 0, 0, 1), true},
      {CTime(1998, 12, 22, 23, 59, 59), false},
      {CTime(0), false},
      {CTime(-1), false},
      {CTime(INT32_MAX), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsLater(c.remote, reference), c.later) << c.remote.GetTime();
}

TEST(IsLater, InvalidReferenceIsOlderThanEveryValidTime) {
  const CTime invalid(-1);
  EXPECT_TRUE(IsLater(CTime(0), invalid));
  EXPECT_TRUE(IsLater(CTime(INT32_MAX), invalid));
  EXPECT_FALSE(IsLater(CTime(-1), invalid));
  EXPECT_FALSE(IsLater(CTime(INT32_MIN), CTime(0)));  // signed, not unsigned
  EXPECT_FALSE(IsLater(CTime(5), CTime(5)));
}

}  // namespace
