// A test fixture that runs each test in a time zone of its choosing, named as
// the tz database names it ("Europe/Rome"), and puts the old one back.
// tests/support/zone_posix.cc sets TZ for the C library; zone_win32.cc points
// the calendar at the system's zone of the same rules.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The zone setting in force, for RestoreZoneSetting.
std::optional<std::string> CurrentZoneSetting();
void RestoreZoneSetting(const std::optional<std::string>& saved);
// Makes `tz` the calendar's zone; fails the test for a zone it cannot set.
void UseZone(const char* tz);

class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = CurrentZoneSetting(); }
  void TearDown() override { RestoreZoneSetting(saved_); }
  static void Zone(const char* tz) { UseZone(tz); }

 private:
  std::optional<std::string> saved_;
};
