// The calendar of local time on Windows against the C library of Linux, in
// the Windows zones of Rome and New York. Under today's rules both must give
// the same moments, skipped and doubled hours included; for older dates the
// rows where Windows' zone data answers otherwise say so.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr char kRome[] = "W. Europe Standard Time";
constexpr char kNewYork[] = "Eastern Standard Time";

class CalendarZone : public ::testing::Test {
 protected:
  void TearDown() override { UseCalendarZone(""); }
  static void Use(const char* key) { ASSERT_TRUE(UseCalendarZone(key)) << key; }
};

std::tm Fields(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return tm;
}

struct Row {
  const char* zone;
  int year, month, day, hour, minute, second;
  int64_t linux_moment;    // glibc's mktime with tm_isdst -1, from the tz database
  int64_t windows_moment;  // what Windows' zone data gives: the same unless a row says why
};

// The moment of the row's local time in the row's zone.
std::optional<int64_t> MomentOf(const Row& r) {
  if (!UseCalendarZone(r.zone)) return std::nullopt;
  return LocalTimeToMoment(Fields(r.year, r.month, r.day, r.hour, r.minute, r.second));
}

std::string Describe(const Row& r) {
  char text[80];
  std::snprintf(text, sizeof text, "%s %04d-%02d-%02d %02d:%02d:%02d", r.zone, r.year, r.month, r.day, r.hour,
                r.minute, r.second);
  return text;
}

TEST_F(CalendarZone, LocalTimesGiveTheMomentsOfLinuxUnderTodaysRules) {
  const Row rows[] = {
      {kRome, 1998, 12, 23, 0, 0, 0, 914367600, 914367600},
      {kRome, 1998, 7, 1, 12, 0, 0, 899287200, 899287200},
      {kRome, 1970, 1, 1, 0, 0, 0, -3600, -3600},
      {kRome, 2037, 7, 1, 12, 0, 0, 2130055200, 2130055200},
      {kRome, 1996, 10, 15, 12, 0, 0, 845373600, 845373600},  // the same rules as Windows' since 1996
      {kRome, 2024, 3, 31, 1, 59, 59, 1711846799, 1711846799},  // the last second of winter time
      {kRome, 2024, 3, 31, 2, 30, 0, 1711848600, 1711848600},   // skipped: read with the offset before
      {kRome, 2021, 3, 28, 2, 30, 0, 1616895000, 1616895000},
      {kRome, 2024, 3, 31, 3, 30, 0, 1711848600, 1711848600},
      {kRome, 2024, 10, 27, 1, 59, 59, 1729987199, 1729987199},
      {kRome, 2024, 10, 27, 2, 30, 0, 1729992600, 1729992600},  // doubled: the second, winter time
      {kRome, 2024, 10, 27, 3, 0, 0, 1729994400, 1729994400},
      {kRome, 1998, 12, 23, 24, 0, 0, 914454000, 914454000},    // fields carry over
      {kRome, 1999, 2, 31, 0, 0, 0, 920415600, 920415600},
      {kRome, 1999, 0, 0, 0, 0, 0, 912380400, 912380400},
      {kNewYork, 1998, 12, 23, 0, 0, 0, 914389200, 914389200},
      {kNewYork, 1969, 12, 31, 19, 0, 0, 0, 0},
      {kNewYork, 2006, 4, 1, 12, 0, 0, 1143910800, 1143910800},  // the rules before 2007
      {kNewYork, 2007, 3, 11, 2, 30, 0, 1173598200, 1173598200},  // skipped
      {kNewYork, 2007, 11, 4, 1, 30, 0, 1194157800, 1194157800},  // doubled
      {kNewYork, 2024, 3, 10, 2, 30, 0, 1710055800, 1710055800},
      {kNewYork, 2024, 11, 3, 1, 30, 0, 1730615400, 1730615400},
      // Before the zone's first rules by year (2000 in Wine's data, 2006 in
      // Windows'), the first ones apply: 1987 to 2006 had the same.
      {kNewYork, 1998, 3, 15, 12, 0, 0, 889981200, 889981200},
      {kNewYork, 1998, 4, 5, 1, 59, 59, 891759599, 891759599},
      {kNewYork, 1998, 4, 5, 2, 30, 0, 891761400, 891761400},
      {kNewYork, 1998, 4, 5, 12, 0, 0, 891792000, 891792000},
      {kNewYork, 1998, 10, 25, 1, 30, 0, 909297000, 909297000},
      {kNewYork, 1998, 10, 30, 12, 0, 0, 909766800, 909766800},
      {kNewYork, 1987, 4, 20, 12, 0, 0, 545932800, 545932800},
  };
  for (const Row& r : rows) EXPECT_EQ(MomentOf(r), r.linux_moment) << Describe(r);
}

// Windows keeps one set of rules for each zone where the tz database knows
// the history: these dates differ from Linux by the summer hour.
TEST_F(CalendarZone, OlderDatesFollowWindowsZoneData) {
  const Row rows[] = {
      // Italy ended summer time on the last Sunday of September until 1995;
      // Windows has October for every year.
      {kRome, 1985, 10, 1, 12, 0, 0, 497012400, 497008800},
      {kRome, 1995, 9, 30, 12, 0, 0, 812458800, 812455200},
      // Before 1980 Italy began it in late May or June.
      {kRome, 1975, 5, 15, 12, 0, 0, 169383600, 169380000},
      // The United States began it on the last Sunday of April until 1986;
      // Windows has the first Sunday (its rules of 1987 to 2006).
      {kNewYork, 1980, 4, 15, 12, 0, 0, 324666000, 324662400},
      {kNewYork, 1986, 4, 20, 12, 0, 0, 514400400, 514396800},
      // Summer time all winter in 1974, against the energy crisis.
      {kNewYork, 1974, 2, 15, 12, 0, 0, 130176000, 130179600},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(MomentOf(r), r.windows_moment) << Describe(r);
    EXPECT_NE(r.windows_moment, r.linux_moment) << Describe(r) << " agrees with Linux: a row for the test above";
  }
}

TEST_F(CalendarZone, MomentsGiveTheLocalFieldsWithSummerTime) {
  const struct {
    const char* zone;
    int64_t moment;
    int year, month, day, hour, minute, second, wday, yday, isdst;
  } cases[] = {
      {kRome, 914367600, 1998, 12, 23, 0, 0, 0, 3, 356, 0},
      {kRome, 899287200, 1998, 7, 1, 12, 0, 0, 3, 181, 1},
      {kRome, 1729989000, 2024, 10, 27, 2, 30, 0, 0, 300, 1},  // the first 02:30
      {kRome, 1729992600, 2024, 10, 27, 2, 30, 0, 0, 300, 0},  // the second
      {kRome, 1711846799, 2024, 3, 31, 1, 59, 59, 0, 90, 0},
      {kRome, 1711846800, 2024, 3, 31, 3, 0, 0, 0, 90, 1},
      {kRome, 0, 1970, 1, 1, 1, 0, 0, 4, 0, 0},
      {kRome, 2147483647, 2038, 1, 19, 4, 14, 7, 2, 18, 0},
      {kNewYork, 891761400, 1998, 4, 5, 3, 30, 0, 0, 94, 1},
      {kNewYork, 889981200, 1998, 3, 15, 12, 0, 0, 0, 73, 0},
      {kNewYork, 0, 1969, 12, 31, 19, 0, 0, 3, 364, 0},
  };
  for (const auto& c : cases) {
    Use(c.zone);
    const std::optional<std::tm> tm = MomentToLocalTime(c.moment);
    ASSERT_TRUE(tm) << c.moment;
    EXPECT_EQ(tm->tm_year + 1900, c.year) << c.moment;
    EXPECT_EQ(tm->tm_mon + 1, c.month) << c.moment;
    EXPECT_EQ(tm->tm_mday, c.day) << c.moment;
    EXPECT_EQ(tm->tm_hour, c.hour) << c.moment;
    EXPECT_EQ(tm->tm_min, c.minute) << c.moment;
    EXPECT_EQ(tm->tm_sec, c.second) << c.moment;
    EXPECT_EQ(tm->tm_wday, c.wday) << c.moment;
    EXPECT_EQ(tm->tm_yday, c.yday) << c.moment;
    EXPECT_EQ(tm->tm_isdst, c.isdst) << c.moment;
  }
}

TEST_F(CalendarZone, FieldsBeyondWhatTheSystemHoldsGiveNothing) {
  Use(kRome);
  EXPECT_FALSE(LocalTimeToMoment(Fields(1600, 12, 31, 0, 0, 0)));
  EXPECT_FALSE(LocalTimeToMoment(Fields(30828, 1, 1, 0, 0, 0)));
  std::tm huge{};
  huge.tm_year = huge.tm_mon = huge.tm_mday = huge.tm_hour = huge.tm_min = huge.tm_sec = INT32_MAX;
  EXPECT_FALSE(LocalTimeToMoment(huge));
  std::tm tiny{};
  tiny.tm_year = tiny.tm_mon = INT32_MIN;
  EXPECT_FALSE(LocalTimeToMoment(tiny));
  EXPECT_FALSE(MomentToLocalTime(INT64_MAX));
  EXPECT_FALSE(MomentToLocalTime(INT64_MIN));
}

TEST_F(CalendarZone, AZoneTheSystemLacksChangesNothing) {
  Use(kNewYork);
  EXPECT_FALSE(UseCalendarZone("Atlantis Standard Time"));
  EXPECT_EQ(LocalTimeToMoment(Fields(1998, 12, 23, 0, 0, 0)), 914389200);
}

}  // namespace
