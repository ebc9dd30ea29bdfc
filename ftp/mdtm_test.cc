#include "ftp/mdtm.h"

#include <gtest/gtest.h>

#include "ftp/civil_time.h"

namespace {

TEST(Mdtm, Replies) {
  struct Case {
    const char* line;
    std::optional<int64_t> expected;
  } cases[] = {
      {"213 20261211153347", UtcSeconds(2026, 12, 11, 15, 33, 47)},
      {"213 20261211153347.123", UtcSeconds(2026, 12, 11, 15, 33, 47)},  // fraction dropped
      {"213 19981223100000 ", UtcSeconds(1998, 12, 23, 10, 0, 0)},
      {"213 19700101000000", 0},
      {"213 20161231235960", UtcSeconds(2016, 12, 31, 23, 59, 59)},  // leap second
      {"213 20380119031408", UtcSeconds(2038, 1, 19, 3, 14, 8)},
      {"550 No such file.", std::nullopt},
      {"213 2026121115334", std::nullopt},   // too short
      {"213 20261311153347", std::nullopt},  // month 13
      {"213 20260230153347", std::nullopt},  // 30 February
      {"213 2026121115334x", std::nullopt},
      {"213 20261211153347.", std::nullopt},
      {"213 20261211153347junk", std::nullopt},
      {"213 191001211153347", std::nullopt},  // the old "19100" year bug is not guessed at
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMdtmReply(c.line), c.expected) << c.line;
}

TEST(Mdtm, MlstModifyFact) {
  struct Case {
    const char* entry;
    std::optional<int64_t> expected;
  } cases[] = {
      {" Type=file;Size=10;Modify=20261211153347; _MARCHE.EXE", UtcSeconds(2026, 12, 11, 15, 33, 47)},
      {" modify=20261211153347.5;type=file; name with blanks", UtcSeconds(2026, 12, 11, 15, 33, 47)},
      {" type=file;size=10; modify=20261211153347", std::nullopt},  // after the blank it is the name
      {" type=file;size=10; f", std::nullopt},
      {" unix.modify=20261211153347; f", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMlstModify(c.entry), c.expected) << c.entry;
}

TEST(CivilTime, TimeValueRange) {
  EXPECT_EQ(ToTimeValue(0), 0);
  EXPECT_EQ(ToTimeValue(2147483647LL), 2147483647);
  EXPECT_EQ(ToTimeValue(2147483648LL), 0);
  EXPECT_EQ(ToTimeValue(UtcSeconds(1969, 12, 31, 23, 59, 59)), -1);
  EXPECT_EQ(ToTimeValue(UtcSeconds(1899, 12, 31, 0, 0, 0)), 0);
  EXPECT_EQ(YearOf(UtcSeconds(2026, 12, 31, 23, 59, 59)), 2026);
  EXPECT_EQ(YearOf(UtcSeconds(2027, 1, 1, 0, 0, 0)), 2027);
  EXPECT_EQ(YearOf(UtcSeconds(1960, 3, 1, 0, 0, 0)), 1960);
}

}  // namespace
