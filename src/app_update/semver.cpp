/*
 * Parses Semantic Versioning strings and orders them. Parsing splits off build metadata after the
 * first '+' and checks it, then drops it. It then splits the pre-release after the first '-' and
 * requires three numeric core parts. Numbers stay as digit strings, so values of any length
 * compare without overflow. compare_semver orders the core numerically, then the pre-release
 * identifiers by SemVer precedence.
 */
#include "app_update/semver.h"

namespace morvane::app_update {
namespace {

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Leading zeros are refused except for "0" itself, so "01" fails.
bool is_numeric_part(std::string_view s) { return is_digits(s) && (s.size() == 1 || s[0] != '0'); }

bool is_identifier(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
  return true;
}

// Empty parts are kept, so "1..2" gives "1", "", "2", and the empty one fails validation later.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  while (true) {
    size_t dot = s.find('.');
    parts.push_back(s.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    s.remove_prefix(dot + 1);
  }
}

// Valid numbers have no leading zeros, so the longer string is the larger number; for example,
// "10" beats "9" on length alone.
int compare_numbers(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

int compare_identifiers(std::string_view a, std::string_view b) {
  bool a_num = is_digits(a), b_num = is_digits(b);
  if (a_num && b_num) return compare_numbers(a, b);
  if (a_num != b_num) return a_num ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
  // Alphanumeric identifiers compare by ASCII byte order.
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  std::string_view build;
  // The '+' split comes first because build metadata may contain '-'. For example,
  // "1.2.3-rc.1+build-7" gives the build "build-7" and the pre-release "rc.1".
  if (size_t plus = text.find('+'); plus != std::string_view::npos) {
    build = text.substr(plus + 1);
    text = text.substr(0, plus);
    for (std::string_view part : split_dots(build))
      if (!is_identifier(part)) return std::nullopt;
  }
  std::string_view pre;
  bool has_pre = false;
  // Only the first '-' splits, so later ones stay inside the pre-release. "1.0.0-" yields one
  // empty identifier and is rejected.
  if (size_t dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    text = text.substr(0, dash);
    has_pre = true;
  }
  std::vector<std::string_view> core = split_dots(text);
  if (core.size() != 3) return std::nullopt;
  for (std::string_view part : core)
    if (!is_numeric_part(part)) return std::nullopt;
  // Build metadata is not stored, so two versions differing only in build compare equal.
  SemVer version{std::string(core[0]), std::string(core[1]), std::string(core[2]), {}};
  if (has_pre) {
    for (std::string_view part : split_dots(pre)) {
      if (!is_identifier(part) || (is_digits(part) && !is_numeric_part(part))) return std::nullopt;
      version.pre_release.emplace_back(part);
    }
  }
  return version;
}

int compare_semver(const SemVer& a, const SemVer& b) {
  if (int c = compare_numbers(a.major, b.major)) return c;
  if (int c = compare_numbers(a.minor, b.minor)) return c;
  if (int c = compare_numbers(a.patch, b.patch)) return c;
  // A pre-release ranks below its release.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    if (a.pre_release.empty() == b.pre_release.empty()) return 0;
    return a.pre_release.empty() ? 1 : -1;
  }
  for (size_t i = 0; i < a.pre_release.size() && i < b.pre_release.size(); ++i)
    if (int c = compare_identifiers(a.pre_release[i], b.pre_release[i])) return c;
  // When all shared identifiers are equal, the longer list ranks higher, so "alpha" ranks below
  // "alpha.1".
  if (a.pre_release.size() == b.pre_release.size()) return 0;
  return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

}  // namespace morvane::app_update
