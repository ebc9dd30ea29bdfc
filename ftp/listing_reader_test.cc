#include "ftp/listing_reader.h"

#include <gtest/gtest.h>

#include "ftp/civil_time.h"

namespace {

const int64_t kNow = UtcSeconds(2026, 12, 11, 16, 0, 0);

TEST(ListingReader, FirstEntryAndCountAcrossSplits) {
  const std::string listing =
      "total 3\r\n"
      "drwxr-xr-x   2 root root 4096 Dec 01 10:00 .\r\n"
      "drwxr-xr-x   2 root root 4096 Dec 01 10:00 ..\r\n"
      "-rw-r--r--   1 root root   12 Dec 03 15:33 ../escape\r\n"
      "-rw-r--r--   1 root root   12 Dec 03 15:33 dir/_MARCHE.EXE\r\n"
      "-rw-r--r--   1 root root    5 Dec 04 15:33 second\r\n"
      "not a listing line\r\n"
      "-rw-r--r--   1 root root    6 Dec 05 15:33 last without line end";
  for (size_t piece : {size_t{1}, size_t{3}, size_t{64}, listing.size()}) {
    ListingReader r("dir", kNow);
    for (size_t i = 0; i < listing.size(); i += piece) r.Feed(std::string_view(listing).substr(i, piece));
    r.Finish();
    EXPECT_EQ(r.count(), 3u) << piece;
    ASSERT_TRUE(r.first());
    EXPECT_EQ(r.first()->name, "_MARCHE.EXE");
    EXPECT_EQ(r.first()->size, 12u);
    EXPECT_EQ(r.first()->time, UtcSeconds(2026, 12, 3, 15, 33, 0));
  }
}

TEST(ListingReader, OnlyDotsIsEmpty) {
  ListingReader r("", kNow);
  r.Feed("drwxr-xr-x 2 a b 1 Dec 01 10:00 .\ndrwxr-xr-x 2 a b 1 Dec 01 10:00 ..\n");
  r.Finish();
  EXPECT_EQ(r.count(), 0u);
  EXPECT_FALSE(r.first());
}

TEST(ListingReader, OverlongLineIsSkippedWhole) {
  ListingReader r("", kNow);
  r.Feed("-rw-r--r-- 1 a b 1 Dec 01 10:00 ");
  std::string junk(1 << 20, 'n');
  for (int i = 0; i < 8; ++i) r.Feed(junk);  // 8 MiB name
  r.Feed("\n-rw-r--r-- 1 a b 1 Dec 01 10:00 ok\n");
  r.Finish();
  EXPECT_EQ(r.count(), 1u);
  ASSERT_TRUE(r.first());
  EXPECT_EQ(r.first()->name, "ok");
}

// A server that ignores the argument of "LIST _MARCHE.EXE" and lists its whole
// folder still answers the search, with the file itself; one that lists only
// other names does not.
TEST(ListingReader, WantedNameAnswersOnlyWithThatFile) {
  const std::string whole_folder =
      "-rw-r--r--   1 root root  100 Dec 03 15:33 savegame.dat\r\n"
      "-rw-r--r--   1 root root  200 Dec 03 15:33 log.txt\r\n"
      "-rw-r--r--   1 root root  300 Dec 03 15:33 _MARCHE.EXE\x1b[2J\r\n"
      "-rw-r--r--   1 root root  400 Dec 03 15:33 _marche.exe\r\n"
      "-rw-r--r--   1 root root  500 Dec 03 15:33 _MARCHE.EXE\r\n";
  struct Case {
    std::string listing;
    uint64_t count, listed;
    const char* first;  // nullptr: none answers
    uint64_t size;
  } cases[] = {
      {whole_folder, 2, 5, "_marche.exe", 400},
      {"-rw-r--r--   1 root root  100 Dec 03 15:33 savegame.dat\r\n", 0, 1, nullptr, 0},
      {"-rw-r--r--   1 root root  300 Dec 03 15:33 _MARCHE.EXE\x1b[2J\r\n", 0, 1, nullptr, 0},
      {"", 0, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    ListingReader r("_MARCHE.EXE", kNow, "_MARCHE.EXE");
    r.Feed(c.listing);
    r.Finish();
    EXPECT_EQ(r.count(), c.count) << c.listing;
    EXPECT_EQ(r.listed(), c.listed) << c.listing;
    if (!c.first) {
      EXPECT_FALSE(r.first()) << c.listing;
      continue;
    }
    ASSERT_TRUE(r.first()) << c.listing;
    EXPECT_EQ(r.first()->name, c.first);
    EXPECT_EQ(r.first()->size, c.size);
  }
}

}  // namespace
