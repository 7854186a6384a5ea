/*
 * Checks that rfc3339_utc writes a time point in UTC with a +00:00 offset. The fraction is left
 * out when it is zero; otherwise it takes the fewest of three, six or nine digits that keep it
 * exact.
 */
#include "store/clock.h"

#include <gtest/gtest.h>

namespace morvane::store {
namespace {

using std::chrono::sys_days;

TEST(Rfc3339Utc, WritesTheFewestExactFractionDigits) {
  const auto base = sys_days{std::chrono::year{2024} / 3 / 15} + std::chrono::hours{9} + std::chrono::minutes{5} +
                    std::chrono::seconds{7};
  EXPECT_EQ(rfc3339_utc(base), "2024-03-15T09:05:07+00:00");
  EXPECT_EQ(rfc3339_utc(base + std::chrono::milliseconds{120}), "2024-03-15T09:05:07.120+00:00");
  EXPECT_EQ(rfc3339_utc(base + std::chrono::microseconds{1}), "2024-03-15T09:05:07.000001+00:00");
  EXPECT_EQ(rfc3339_utc(base + std::chrono::nanoseconds{999'999'999}), "2024-03-15T09:05:07.999999999+00:00");
}

// The assistant's chat entries carry this form too.
TEST(Rfc3339Utc, ChatTimestamps) {
  using namespace std::chrono;
  auto at = [](long long nanos) {
    // The nanoseconds are added to 1710511509 seconds since the epoch, which the checks below
    // expect to print as 2024-03-15T14:05:09.
    return TimePoint(duration_cast<system_clock::duration>(seconds(1710511509) + nanoseconds(nanos)));
  };
  EXPECT_EQ(rfc3339_utc(at(0)), "2024-03-15T14:05:09+00:00");
  EXPECT_EQ(rfc3339_utc(at(250'000'000)), "2024-03-15T14:05:09.250+00:00");
  // 250'500'000 ns takes six digits, because three would drop the 500 µs.
  EXPECT_EQ(rfc3339_utc(at(250'500'000)), "2024-03-15T14:05:09.250500+00:00");
  EXPECT_EQ(rfc3339_utc(at(1)), "2024-03-15T14:05:09.000000001+00:00");
}

}  // namespace
}  // namespace morvane::store
