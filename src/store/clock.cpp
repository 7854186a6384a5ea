/*
 * Supplies the current time and its text forms. clock_now reads the system clock, or, in builds
 * with MORVANE_TEST_HOOKS, the clock installed by set_clock_for_testing, with one mutex guarding
 * both the read and the install. The formatters convert through localtime_r or gmtime_r, so local
 * output follows the process's time zone.
 */
#include "store/clock.h"

#include <ctime>
#include <mutex>

#include "base/test_build.h"

namespace morvane::store {
namespace {

#ifdef MORVANE_TEST_HOOKS
std::mutex clock_mutex;
std::function<TimePoint()>& test_clock() {
  static std::function<TimePoint()> clock;
  return clock;
}
#endif

std::tm local_tm(TimePoint t) {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&secs, &tm);
  return tm;
}

}  // namespace

TimePoint clock_now() {
#ifdef MORVANE_TEST_HOOKS
  std::lock_guard<std::mutex> lock(clock_mutex);
  if (test_clock()) return test_clock()();
#endif
  return std::chrono::system_clock::now();
}

#ifdef MORVANE_TEST_HOOKS
void set_clock_for_testing(std::function<TimePoint()> clock) {
  std::lock_guard<std::mutex> lock(clock_mutex);
  test_clock() = std::move(clock);
}
#endif

std::string format_local(TimePoint t, const char* format) {
  std::tm tm = local_tm(t);
  char buf[128];
  // strftime returns 0 when the text and its terminator do not fit in 128 bytes, so an overlong
  // result yields the empty string.
  size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

std::string rfc3339_local(TimePoint t) {
  std::tm tm = local_tm(t);
  char buf[64];
  size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  long offset = tm.tm_gmtoff;
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char zone[32];
  // tm_gmtoff is in seconds east of UTC: -16200 becomes sign '-', 4 hours and 30 minutes, giving
  // "-04:30". Leftover seconds in the offset are dropped.
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", sign, offset / 3600, (offset % 3600) / 60);
  return std::string(buf, n) + zone;
}

std::string rfc3339_utc(TimePoint t) {
  // Flooring rather than truncating keeps the fraction non-negative before 1970. A time 0.25 s
  // before the epoch becomes second -1 plus 750000000 ns, printed as ".750".
  auto secs = std::chrono::floor<std::chrono::seconds>(t);
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(t - secs).count();
  std::time_t tt = std::chrono::system_clock::to_time_t(secs);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[64];
  size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::string out(buf, n);
  if (nanos != 0) {  // the fewest of 3, 6 or 9 digits that show the fraction exactly
    char frac[32];
    if (nanos % 1'000'000 == 0) {
      std::snprintf(frac, sizeof frac, ".%03lld", static_cast<long long>(nanos / 1'000'000));
    } else if (nanos % 1'000 == 0) {
      std::snprintf(frac, sizeof frac, ".%06lld", static_cast<long long>(nanos / 1'000));
    } else {
      std::snprintf(frac, sizeof frac, ".%09lld", static_cast<long long>(nanos));
    }
    out += frac;
  }
  return out + "+00:00";
}

}  // namespace morvane::store
