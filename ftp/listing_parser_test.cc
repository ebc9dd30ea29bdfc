/*
 * Checks ParseListingLine against accepted and malformed lines, with every year-less date read
 * against one fixed now. It then checks the year chosen for year-less dates against several nows
 * around year ends and leap days. The table-driven checks name the offending line on failure.
 */
#include "ftp/listing_parser.h"

#include <gtest/gtest.h>

#include "ftp/civil_time.h"

namespace {

// A fixed now of 11 December 2026 16:00 UTC makes year-less dates deterministic: "Dec 03 15:33"
// falls before it and lands in 2026, while a moment after it would go back to 2025.
const int64_t kNow = UtcSeconds(2026, 12, 11, 16, 0, 0);

// One row per line: the expected name, kind, size and time, with the other fields compared only
// when a name is expected.
struct Case {
  const char* line;
  const char* name;  // nullptr: no entry
  bool is_dir;
  int64_t size;  // -1: none
  int64_t time;
};

// Zero-padded and blank-padded days, split device numbers, ACL markers and both DOS clocks are
// mixed with malformed lines, each of which must yield nothing.
TEST(ListingParser, Lines) {
  const Case cases[] = {
      // pyftpdlib: zero-padded day, names owners
      {"-rw-r--r--   1 root     root         1234 Dec 03 15:33 _MARCHE.EXE", "_MARCHE.EXE", false, 1234,
       UtcSeconds(2026, 12, 3, 15, 33, 0)},
      {"-rw-r--r--   1 root     root         1234 Dec 23  1998 _MARCHE.EXE", "_MARCHE.EXE", false, 1234,
       UtcSeconds(1998, 12, 23, 0, 0, 0)},
      {"drwxr-xr-x   2 root     root         4096 Nov 30 09:05 sub", "sub", true, -1,
       UtcSeconds(2026, 11, 30, 9, 5, 0)},
      // vsftpd: numeric owners
      {"-rw-r--r--    1 1000     1000     2147483648 Jan 05  2020 big.bin", "big.bin", false, 2147483648LL,
       UtcSeconds(2020, 1, 5, 0, 0, 0)},
      // proftpd: blank-padded day
      {"-rw-r--r--   1 ftp      ftp             7 Dec  3 10:00 a b  c", "a b  c", false, 7,
       UtcSeconds(2026, 12, 3, 10, 0, 0)},
      {"-rw-r--r--   1 ftp      ftp             7 Dec  3  1998  leading blank", " leading blank", false, 7,
       UtcSeconds(1998, 12, 3, 0, 0, 0)},
      // symlink: the link's own name, no size (11 is the link's, not the file's)
      {"lrwxrwxrwx   1 ftp      ftp            11 Mar 01  2021 current -> _MARCHE.EXE", "current", false, -1,
       UtcSeconds(2021, 3, 1, 0, 0, 0)},
      // " -> " only ends the name of a link
      {"-rw-r--r--   1 ftp      ftp             7 Mar 01  2021 a -> b", "a -> b", false, 7,
       UtcSeconds(2021, 3, 1, 0, 0, 0)},
      // no group column, ACL marker after the permissions
      {"-rw-r--r--+ 1 owner 99 Dec 10 23:59 x", "x", false, 99, UtcSeconds(2026, 12, 10, 23, 59, 0)},
      {"-rw-r--r-- 1 owner 99 Dec 10 23:59 x", "x", false, 99, UtcSeconds(2026, 12, 10, 23, 59, 0)},
      // device: split "major, minor", which is no size
      {"crw-rw-rw-   1 root     root       1,   3 Dec 01  2020 null", "null", false, -1,
       UtcSeconds(2020, 12, 1, 0, 0, 0)},
      // "." and ".." are parsed; the finder drops them
      {"drwxr-xr-x   2 root     root         4096 Dec 01 10:00 .", ".", true, -1, UtcSeconds(2026, 12, 1, 10, 0, 0)},
      // DOS / IIS
      {"12-23-98  10:00AM       <DIR>          folder", "folder", true, -1, UtcSeconds(1998, 12, 23, 10, 0, 0)},
      {"12-23-98  10:00PM                 1234 _MARCHE.EXE", "_MARCHE.EXE", false, 1234,
       UtcSeconds(1998, 12, 23, 22, 0, 0)},
      {"01-02-03  12:05AM                    5 midnight.txt", "midnight.txt", false, 5,
       UtcSeconds(2003, 1, 2, 0, 5, 0)},
      {"01-02-03  12:05PM                    5 noon with blanks.txt", "noon with blanks.txt", false, 5,
       UtcSeconds(2003, 1, 2, 12, 5, 0)},
      {"12-23-1998  22:00                 1234 four.txt", "four.txt", false, 1234, UtcSeconds(1998, 12, 23, 22, 0, 0)},
      // not entries
      {"total 12", nullptr, false, 0, 0},
      {"", nullptr, false, 0, 0},
      {"garbage line without structure", nullptr, false, 0, 0},
      {"-rw-r--r--   1 root root 12 Foo 03 15:33 badmonth", nullptr, false, 0, 0},
      {"-rw-r--r--   1 root root 12 Dec 32 15:33 badday", nullptr, false, 0, 0},
      {"-rw-r--r--   1 root root 12 Dec 03 25:33 badhour", nullptr, false, 0, 0},
      {"-rw-r--r--   1 root root 12 Dec 03 15:33", nullptr, false, 0, 0},  // no name
      {"-rw-r--r--   1 root root 12 Feb 30  2020 nodate", nullptr, false, 0, 0},
      {"13-23-98  10:00AM  1234 badmonth", nullptr, false, 0, 0},
      {"12-23-98  13:00PM  1234 badclock", nullptr, false, 0, 0},
      {"12-23-98  10:00AM  12x4 badsize", nullptr, false, 0, 0},
      {"12-23-98  10:00AM  <DIR>", nullptr, false, 0, 0},
  };
  // Rows without a name must give no entry; their other fields are ignored.
  for (const Case& c : cases) {
    auto e = ParseListingLine(c.line, kNow);
    if (!c.name) {
      EXPECT_FALSE(e) << c.line;
      continue;
    }
    // ASSERT stops the test at the first unparsed line, since the checks below would dereference
    // an empty optional.
    ASSERT_TRUE(e) << c.line;
    EXPECT_EQ(e->name, c.name) << c.line;
    EXPECT_EQ(e->is_dir, c.is_dir) << c.line;
    // An absent size maps to -1 so folders, links and devices compare against the table's -1.
    EXPECT_EQ(e->size ? static_cast<int64_t>(*e->size) : -1, c.size) << c.line;
    EXPECT_EQ(e->time, c.time) << c.line;
  }
}

// A CRLF line ending must be stripped before the name is cut, or the name would end in a carriage
// return.
TEST(ListingParser, CarriageReturnIsNotPartOfTheName) {
  auto e = ParseListingLine("-rw-r--r--   1 a b 1 Dec 03 15:33 name\r", kNow);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "name");
}

// A year-less date is the most recent such moment not after now.
TEST(ListingParser, YearOfYearlessDates) {
  // Each row pairs a now with a year-less date and the moment it must resolve to.
  struct YearCase {
    int64_t now;
    const char* when;
    int64_t expected;
  } cases[] = {
      {UtcSeconds(2027, 1, 1, 0, 30, 0), "Dec 31 23:59", UtcSeconds(2026, 12, 31, 23, 59, 0)},
      {UtcSeconds(2027, 1, 1, 0, 30, 0), "Jan 01 00:30", UtcSeconds(2027, 1, 1, 0, 30, 0)},  // exactly now
      {UtcSeconds(2027, 1, 1, 0, 30, 0), "Jan 01 00:31", UtcSeconds(2026, 1, 1, 0, 31, 0)},  // a minute ahead
      {UtcSeconds(2026, 12, 31, 23, 0, 0), "Dec 31 22:59", UtcSeconds(2026, 12, 31, 22, 59, 0)},
      {UtcSeconds(2026, 12, 31, 23, 0, 0), "Jan 01 00:00", UtcSeconds(2026, 1, 1, 0, 0, 0)},
      {UtcSeconds(2026, 6, 15, 12, 0, 0), "Jul 01 00:00", UtcSeconds(2025, 7, 1, 0, 0, 0)},
      // 29 February goes back to the last leap year
      {UtcSeconds(2027, 3, 1, 0, 0, 0), "Feb 29 12:00", UtcSeconds(2024, 2, 29, 12, 0, 0)},
      {UtcSeconds(2028, 3, 1, 0, 0, 0), "Feb 29 12:00", UtcSeconds(2028, 2, 29, 12, 0, 0)},
  };
  for (const YearCase& c : cases) {
    // The minimal line has no padding and a one-token name, so only the date decides the result.
    std::string line = std::string("-rw-r--r-- 1 o g 1 ") + c.when + " f";
    auto e = ParseListingLine(line, c.now);
    ASSERT_TRUE(e) << line;
    EXPECT_EQ(e->time, c.expected) << line;
    // Holds for every row: a resolved year-less time never lies after now.
    EXPECT_LE(e->time, c.now) << line;
  }
}

}  // namespace
