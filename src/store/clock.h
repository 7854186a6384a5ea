// clock.h: the current time as the store formats it. Test builds can replace the clock to cross a
// day or give two backups distinct names; other builds always read the system clock.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace morvane::store {

using TimePoint = std::chrono::system_clock::time_point;

TimePoint clock_now();
// Replaces the clock until called with an empty function. Defined only in a build with the test
// seams (base/test_build.h).
void set_clock_for_testing(std::function<TimePoint()> clock);

// strftime in the machine's local time zone, e.g. "%Y-%m-%d %H:%M:%S".
std::string format_local(TimePoint t, const char* format);
// "2025-03-01T09:15:02+01:00": local time with its offset.
std::string rfc3339_local(TimePoint t);
// "2025-03-01T08:15:02.123+00:00": UTC with a numeric offset; the fraction only when it is not
// zero, in the fewest of 3, 6 or 9 digits that show it exactly.
std::string rfc3339_utc(TimePoint t);

}  // namespace morvane::store
