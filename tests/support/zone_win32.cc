// Time zones for tests on Windows: the calendar is pointed at the system's
// zone that has the rules of the named one (platform/clock.h,
// UseCalendarZone). Only the zones the tests name are known.
#include <cstring>

#include "platform/clock.h"
#include "tests/support/zone_test.h"

namespace {

const struct {
  const char* tz;
  const char* windows;
} kZones[] = {
    {"UTC", "UTC"},
    {"Europe/Rome", "W. Europe Standard Time"},
    {"America/New_York", "Eastern Standard Time"},
};

}  // namespace

// The user's zone is the one in force whenever no test has chosen another.
std::optional<std::string> CurrentZoneSetting() { return std::nullopt; }

void RestoreZoneSetting(const std::optional<std::string>& saved) { UseCalendarZone(saved.value_or("")); }

void UseZone(const char* tz) {
  for (const auto& zone : kZones) {
    if (std::strcmp(zone.tz, tz) != 0) continue;
    if (!UseCalendarZone(zone.windows)) ADD_FAILURE() << "the system has no zone \"" << zone.windows << '"';
    return;
  }
  ADD_FAILURE() << "no Windows zone known for " << tz;
}
