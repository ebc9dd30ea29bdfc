// A test fixture that runs each test in a time zone of its choosing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

// Runs one test in a chosen time zone and puts the old one back.
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    had_old_ = old != nullptr;
    if (old) old_ = old;
  }
  void TearDown() override {
    if (had_old_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void Zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  bool had_old_ = false;
  std::string old_;
};
