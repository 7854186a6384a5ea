/*
 * Table-driven check of is_allowed_update_url. Only https to exactly one host on the default port
 * is allowed, with scheme and host matched case-insensitively and query and fragment ignored.
 * Subdomains, other ports, lookalike hosts, a trailing dot, user info and other schemes are all
 * refused.
 */
#include "app_update/update_source.h"

#include <gtest/gtest.h>

namespace morvane::app_update {
namespace {

struct SourceCase {
  const char* name;
  const char* url;
  bool allowed;
};

const SourceCase kSourceCases[] = {
    {"maker_domain", "https://morvane.app/releases/1.1.0/Morvane.AppImage", true},
    {"explicit_default_port", "https://morvane.app:443/pkg", true},
    {"upper_case_scheme_and_host", "HTTPS://MORVANE.APP/pkg", true},
    {"query_and_fragment_not_examined", "https://morvane.app/pkg?u=https://evil.example#x", true},
    {"plain_http", "http://morvane.app/pkg", false},
    {"sub_domain", "https://downloads.morvane.app/pkg", false},
    {"other_port", "https://morvane.app:8443/pkg", false},
    {"suffix_lookalike", "https://morvane.app.evil.example/pkg", false},
    {"prefix_lookalike", "https://evilmorvane.app/pkg", false},
    {"trailing_dot", "https://morvane.app./pkg", false},
    {"user_info_before_other_host", "https://morvane.app@evil.example/pkg", false},
    {"other_scheme", "ftp://morvane.app/pkg", false},
};

class UpdateSource : public testing::TestWithParam<SourceCase> {};
// Every URL in the table must parse, so a refusal always comes from the allow rule and never from
// a parse error.
TEST_P(UpdateSource, MatchesTable) {
  auto url = net::Url::parse(GetParam().url);
  ASSERT_TRUE(url.ok()) << url.error().text;
  EXPECT_EQ(is_allowed_update_url(*url), GetParam().allowed);
}
// The generator uses each case's `name` as the test name, so names must stay unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(All, UpdateSource, testing::ValuesIn(kSourceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::app_update
