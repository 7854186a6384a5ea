/*
 * Tests semantic-version parsing and the order between versions: the standard precedence, build
 * metadata ignored, and the forms that must be refused.
 */
#include "app_update/semver.h"

#include <gtest/gtest.h>

namespace morvane::app_update {
namespace {

// When a version does not parse, the helper records a failure and returns 0, so the calling
// expectation fails as well instead of dereferencing an empty optional.
int compare(const char* a, const char* b) {
  auto x = parse_semver(a);
  auto y = parse_semver(b);
  EXPECT_TRUE(x && y) << a << " " << b;
  return x && y ? compare_semver(*x, *y) : 0;
}

TEST(SemVer, PrecedenceFollowsTheStandardOrder) {
  // A pre-release sorts below its release. Numeric identifiers compare by value (beta.2 before
  // beta.11), and a numeric identifier sorts below an alphanumeric one (alpha.1 before
  // alpha.beta). The last entry is 2^64, so numbers are compared beyond 64 bits.
  const char* ascending[] = {"1.0.0-alpha",
                             "1.0.0-alpha.1",
                             "1.0.0-alpha.beta",
                             "1.0.0-beta",
                             "1.0.0-beta.2",
                             "1.0.0-beta.11",
                             "1.0.0-rc.1",
                             "1.0.0",
                             "1.0.3",
                             "1.0.10",
                             "1.2.0",
                             "2.0.0",
                             "10.0.0",
                             "18446744073709551616.0.0"};
  // Each adjacent pair is compared in both directions, so the comparison's sign is checked as well
  // as its order.
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(compare(ascending[i], ascending[i + 1]), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(compare(ascending[i + 1], ascending[i]), 0);
  }
  // Build metadata after "+" plays no part in precedence, even when it differs.
  EXPECT_EQ(compare("1.0.3+build.7", "1.0.3"), 0);
  EXPECT_EQ(compare("1.0.3-rc.1+a", "1.0.3-rc.1+b"), 0);
}

TEST(SemVer, RefusesOtherForms) {
  // Refused: missing or extra parts, a "v" prefix, leading zeros in numbers, empty or non-ASCII
  // identifiers, an empty "+" or "-" part, and surrounding spaces.
  for (const char* text : {"", "1", "1.0", "1.0.3.4", "v1.0.3", "01.0.0", "1.00.0", "1.0.-1", "1.0.0-", "1.0.0-01",
                           "1.0.0-a..b", "1.0.0+", "1.0.0+a_b", "1.0.0-ä", " 1.0.0", "1.0.0 "})
    EXPECT_FALSE(parse_semver(text).has_value()) << text;
  // "0a" is alphanumeric, so its leading zero is allowed; hyphens are allowed inside identifiers.
  EXPECT_TRUE(parse_semver("1.0.0-0a.x-y").has_value());
}

}  // namespace
}  // namespace morvane::app_update
