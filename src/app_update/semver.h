// semver.h: versions in SemVer 2.0 form and their precedence. Numeric parts are compared as
// digit strings, so no size of number overflows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::app_update {

struct SemVer {
  std::string major, minor, patch;  // digits, no leading zero
  std::vector<std::string> pre_release;
  // Build metadata is checked for form and then ignored: it has no precedence.
};

// "1.2.3", "1.2.3-rc.1", "1.2.3+build.5"; nothing else (no "v", no missing parts).
std::optional<SemVer> parse_semver(std::string_view text);

// <0, 0 or >0 as `a` has lower, equal or higher precedence than `b`.
int compare_semver(const SemVer& a, const SemVer& b);

}  // namespace morvane::app_update
