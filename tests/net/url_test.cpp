/*
 * Checks Url parsing and status-line text. A parameterised table pins explicit_port and host
 * normalisation. Further tests cover resolving references against a base, rejecting text that is
 * not an absolute URL, and the reason phrases status_line attaches to codes.
 */
#include "net/url.h"

#include <gtest/gtest.h>

#include "net/reason_phrase.h"

namespace morvane::net {
namespace {

// One row per URL; port is what explicit_port should return, and nullopt when the URL has no port
// or uses the scheme's default.
struct PortCase {
  const char* name;
  const char* url;
  std::optional<std::string> port;
  const char* host;
};

const PortCase kPortCases[] = {
    {"no_port", "https://morvane.app/x", std::nullopt, "morvane.app"},
    {"default_https_port_dropped", "https://morvane.app:443/x", std::nullopt, "morvane.app"},
    {"other_port_kept", "https://morvane.app:8443/x", "8443", "morvane.app"},
    {"http_default_is_80", "http://morvane.app:80/", std::nullopt, "morvane.app"},
    {"https_on_80_is_explicit", "https://morvane.app:80/", "80", "morvane.app"},
    {"host_lower_cased", "HTTPS://MorVane.APP/x", std::nullopt, "morvane.app"},
    {"user_info_is_not_the_host", "https://evil.example@morvane.app/", std::nullopt, "morvane.app"},
};

class UrlPort : public testing::TestWithParam<PortCase> {};
TEST_P(UrlPort, MatchesTable) {
  auto url = Url::parse(GetParam().url);
  ASSERT_TRUE(url.ok()) << url.error().text;
  // A port equal to the scheme default (443 for https, 80 for http) is dropped, but 80 on https is
  // kept. User info before '@' is never taken as the host.
  EXPECT_EQ(url->explicit_port(), GetParam().port);
  EXPECT_EQ(url->host(), GetParam().host);
}
INSTANTIATE_TEST_SUITE_P(All, UrlPort, testing::ValuesIn(kPortCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Url, ResolvesRedirectReferencesAgainstItself) {
  auto base = Url::parse("https://morvane.app/releases/1.1/pkg?x=1");
  ASSERT_TRUE(base.ok());
  // A relative reference replaces the last path segment and drops the query, one starting with '/'
  // replaces the whole path, and an absolute URL brings its own host.
  EXPECT_EQ(base->resolve("other")->text(), "https://morvane.app/releases/1.1/other");
  EXPECT_EQ(base->resolve("/cdn/pkg")->text(), "https://morvane.app/cdn/pkg");
  EXPECT_EQ(base->resolve("https://evil.example/p")->host(), "evil.example");
  EXPECT_EQ(base->text(), "https://morvane.app/releases/1.1/pkg?x=1");  // unchanged
}

TEST(Url, RefusesWhatIsNoAbsoluteUrl) {
  for (const char* text : {"", "morvane.app/x", "https://"}) EXPECT_FALSE(Url::parse(text).ok()) << text;
  // The 22-character view holds an embedded NUL byte, which must make parsing fail rather than
  // shorten the URL.
  EXPECT_FALSE(Url::parse(std::string_view("https://morvane.app/\0x", 22)).ok());
  // rfind at position 0 checks that the error text starts with this prefix.
  EXPECT_EQ(Url::parse("").error().text.rfind("invalid URL: ", 0), 0u);
}

TEST(StatusLine, StandardPhraseOrUnknown) {
  EXPECT_EQ(status_line(503), "503 Service Unavailable");
  EXPECT_EQ(status_line(500), "500 Internal Server Error");
  EXPECT_EQ(status_line(404), "404 Not Found");
  // Codes without a standard phrase get a placeholder instead of an empty phrase.
  EXPECT_EQ(status_line(418), "418 <unknown status code>");
  EXPECT_EQ(status_line(599), "599 <unknown status code>");
}

}  // namespace
}  // namespace morvane::net
