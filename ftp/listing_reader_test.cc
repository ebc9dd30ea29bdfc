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

}  // namespace
