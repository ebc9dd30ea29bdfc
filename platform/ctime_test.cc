/*
 * Checks CTime against the C library's clock, and that comparison follows the signed 32-bit value,
 * so -1, the invalid mark, sorts before the epoch.
 */
#include "platform/ctime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

namespace {

TEST(CTimeNow, IsTheSystemClock) {
  const std::time_t before = std::time(nullptr);
  const CTime now = CTime::GetCurrentTime();
  const std::time_t after = std::time(nullptr);
  EXPECT_GE(now.GetTime(), before);
  EXPECT_LE(now.GetTime(), after);
}

TEST(CTimeCompare, ComparesAsSigned32BitNumbers) {
  EXPECT_LT(CTime(-1), CTime(0));
  EXPECT_LT(CTime(0), CTime(INT32_MAX));
  EXPECT_EQ(CTime(5), CTime(5));
  EXPECT_GT(CTime(6), CTime(5));
}

}  // namespace
