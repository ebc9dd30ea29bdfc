// Time zones for tests on POSIX systems: TZ, which the C library reads.
#include <cstdlib>
#include <ctime>

#include "tests/support/zone_test.h"

std::optional<std::string> CurrentZoneSetting() {
  const char* tz = std::getenv("TZ");
  if (!tz) return std::nullopt;
  return std::string(tz);
}

void RestoreZoneSetting(const std::optional<std::string>& saved) {
  if (saved)
    setenv("TZ", saved->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

void UseZone(const char* tz) {
  setenv("TZ", tz, 1);
  tzset();
}
