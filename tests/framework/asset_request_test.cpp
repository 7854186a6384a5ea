/*
 * Tests how the app's custom-scheme requests become asset responses. request_path reduces a URL to
 * an asset path, and resolve_asset_request looks the path up with fallbacks. It returns the body,
 * content type and, for HTML pages, a Content-Security-Policy built by compose_csp. That policy
 * takes the configured directives and adds the shared hash sources plus those of the page itself,
 * skipping exempt directives. Lookup misses are logged at debug level; a request that finds no
 * start page at all is logged as an error and gets no response.
 */
#include "framework/asset_request.h"

#include <gtest/gtest.h>

#include "fake_assets.h"

namespace morvane::framework {
namespace {

using testing_fakes::FakeAssets;

// The start page holds an inline script, the kind of content the hash sources allow.
constexpr char kPage[] = "<!doctype html><html><head><script>x()</script></head></html>";

// One row of the request_path table: the test name, the URL, and the asset path expected from it.
struct PathCase {
  const char* name;
  const char* url;
  const char* path;
};
// Query and fragment are cut at whichever comes first. Only one trailing slash is removed. A
// broken percent sequence is kept as written, and invalid UTF-8 becomes the replacement character.
// A URL from another origin, including a host that only begins with localhost, maps to the start
// page.
const PathCase kPathCases[] = {
    {"bare_origin", "morvane://localhost", "index.html"},
    {"root", "morvane://localhost/", "index.html"},
    {"query_and_fragment_cut", "morvane://localhost/index.html?x=1#top", "index.html"},
    {"fragment_before_query", "morvane://localhost/a.js#x?y", "a.js"},
    {"one_trailing_slash_goes", "morvane://localhost/assets/", "assets"},
    {"only_one_trailing_slash", "morvane://localhost/assets//", "assets/"},
    {"percent_decoded", "morvane://localhost/morvane%2Dicon.png", "morvane-icon.png"},
    {"bad_percent_kept", "morvane://localhost/a%zz%4", "a%zz%4"},
    {"invalid_utf8_replaced", "morvane://localhost/a%FFb",
     "a\xEF\xBF\xBD"
     "b"},
    {"other_origin_is_empty", "https://example.com/assets/x.js", "index.html"},
    {"longer_host_is_other_origin", "morvane://localhostile/x.js", "index.html"},
};
class RequestPath : public testing::TestWithParam<PathCase> {};
TEST_P(RequestPath, MatchesTable) { EXPECT_EQ(request_path(GetParam().url), GetParam().path); }
INSTANTIATE_TEST_SUITE_P(All, RequestPath, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Shared hashes apply to every page, while page hashes here exist only for /index.html. The
// fixture keeps a raw pointer to the fake after handing ownership to the context, so tests can
// still edit its files.
class ResolveAsset : public testing::Test {
 protected:
  void SetUp() override {
    auto assets = std::make_unique<FakeAssets>();
    assets->files = {{"/index.html", kPage},
                     {"/assets/app.css", "body{}"},
                     {"/assets/app.js", "export{}"},
                     {"/assets/worker.mjs", "onmessage=0"},
                     {"/morvane-icon.png", std::string("\x89PNG\r\n\x1a\n....", 12)},
                     {"/docs/index.html", "<html>docs</html>"},
                     {"/about.html", "<html>about</html>"}};
    assets->shared = {{HashKind::kScript, "'sha256-A='"}, {HashKind::kScript, "'sha256-B='"}};
    assets->pages = {{"/index.html", {{HashKind::kScript, "'sha256-P='"}, {HashKind::kStyle, "'sha256-S='"}}}};
    assets_ = assets.get();
    context_.assets = std::move(assets);
    context_.csp = {{"default-src", "'self'"},
                    {"script-src", "'self' 'wasm-unsafe-eval'"},
                    {"style-src", "'self' 'unsafe-inline'"}};
    // style-src is exempt, so it never receives hash sources, including the page's style hash S.
    context_.csp_exempt_directives = {"style-src"};
  }

  // Debug messages go to debug_ and every other level to errors_, so tests can check either list
  // on its own.
  std::optional<AssetResponse> get(std::string_view url) {
    return resolve_asset_request(context_, url, [this](AssetLogLevel level, const std::string& message) {
      (level == AssetLogLevel::kDebug ? debug_ : errors_).push_back(message);
    });
  }

  AppContext context_;
  FakeAssets* assets_ = nullptr;
  std::vector<std::string> debug_, errors_;
};

// Shared hashes A and B come first, then the page's own P, all appended to script-src; style-src
// stays as configured because it is exempt. Directives are joined with "; ".
constexpr char kIndexPolicy[] =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-A=' 'sha256-B=' 'sha256-P='; "
    "style-src 'self' 'unsafe-inline'";

TEST_F(ResolveAsset, StartPageCarriesTheComposedPolicy) {
  for (const char* url : {"morvane://localhost", "morvane://localhost/", "morvane://localhost/index.html?x=1#top"}) {
    auto r = get(url);
    ASSERT_TRUE(r) << url;
    EXPECT_EQ(r->asset_key, "/index.html");
    EXPECT_EQ(std::string(r->body.begin(), r->body.end()), kPage);
    EXPECT_EQ(r->content_type, "text/html");
    EXPECT_EQ(r->content_security_policy, kIndexPolicy) << url;
  }
}

// The URL with a backslash still resolves to the script, not to the start page.
TEST_F(ResolveAsset, NonPagesGetNoPolicyAndTheirOwnType) {
  const std::pair<const char*, const char*> cases[] = {
      {"morvane://localhost/assets/app.css", "text/css"},
      {"morvane://localhost/assets/app.js", "text/javascript"},
      {"morvane://localhost/assets/worker.mjs", "text/javascript"},
      {"morvane://localhost/morvane%2Dicon.png", "image/png"},
      {"morvane://localhost/assets\\app.js", "text/javascript"},
  };
  for (const auto& [url, type] : cases) {
    auto r = get(url);
    ASSERT_TRUE(r) << url;
    EXPECT_NE(r->asset_key, "/index.html") << url;
    EXPECT_EQ(r->content_type, type) << url;
    EXPECT_FALSE(r->content_security_policy) << url;
  }
}

// A miss tries the path, then path.html, then path/index.html, logging one debug line for each,
// and only then serves the start page with the full start-page policy.
TEST_F(ResolveAsset, FallbacksTryHtmlThenIndexThenTheStartPage) {
  EXPECT_EQ(get("morvane://localhost/about")->asset_key, "/about.html");
  EXPECT_EQ(get("morvane://localhost/docs/")->asset_key, "/docs/index.html");
  debug_.clear();
  auto r = get("morvane://localhost/settings");
  EXPECT_EQ(r->asset_key, "/index.html");
  EXPECT_EQ(r->content_type, "text/html");
  EXPECT_EQ(r->content_security_policy, kIndexPolicy);
  EXPECT_EQ(debug_, (std::vector<std::string>{"asset /settings not found", "asset /settings.html not found",
                                              "asset /settings/index.html not found"}));
  EXPECT_EQ(get("https://example.com/assets/app.js")->asset_key, "/index.html");
}

// about.html has no page entry, so its script-src gets only the shared A and B.
TEST_F(ResolveAsset, OtherPagesGetOnlyTheSharedSources) {
  EXPECT_EQ(get("morvane://localhost/about.html")->content_security_policy,
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-A=' 'sha256-B='; "
            "style-src 'self' 'unsafe-inline'");
}

// With no start page the result is empty and one error is logged, naming the path without its
// leading slash.
TEST_F(ResolveAsset, WithoutAStartPageTheRequestFailsAndIsLogged) {
  assets_->files.erase("/index.html");
  EXPECT_FALSE(get("morvane://localhost/nowhere"));
  EXPECT_EQ(errors_, (std::vector<std::string>{"asset not found for path nowhere"}));
}

// Bytes that are not valid UTF-8 in page text are replaced, not passed through.
TEST_F(ResolveAsset, PageTextWithInvalidUtf8IsRepaired) {
  assets_->files["/index.html"] = "<html>\xFF</html>";
  auto r = get("morvane://localhost/");
  EXPECT_EQ(std::string(r->body.begin(), r->body.end()), "<html>\xEF\xBF\xBD</html>");
}

// An empty configured policy means no header at all, not an empty one.
TEST_F(ResolveAsset, NoConfiguredPolicyNoHeader) {
  context_.csp.clear();
  EXPECT_FALSE(get("morvane://localhost/")->content_security_policy);
}

// 'self' is matched as a whole token, so 'selfish' does not count. A policy without script-src
// gets one made up of 'self' and the script hashes.
TEST(ComposeCsp, SelfIsAddedToScriptSrcOnlyWhenMissing) {
  const std::vector<HashSource> script = {{HashKind::kScript, "'sha256-X='"}};
  EXPECT_EQ(compose_csp({{"script-src", "'unsafe-eval'"}}, {}, script), "script-src 'unsafe-eval' 'self' 'sha256-X='");
  EXPECT_EQ(compose_csp({{"script-src", "'selfish' 'self'"}}, {}, script), "script-src 'selfish' 'self' 'sha256-X='");
  EXPECT_EQ(compose_csp({{"default-src", "'none'"}}, {}, script), "default-src 'none'; script-src 'self' 'sha256-X='");
  // Without script sources nothing is added, not even 'self'.
  EXPECT_EQ(compose_csp({{"script-src", "'none'"}}, {}, {}), "script-src 'none'");
}

TEST(ComposeCsp, ExemptDirectivesReceiveNothing) {
  const std::vector<HashSource> sources = {{HashKind::kScript, "'sha256-X='"}, {HashKind::kStyle, "'sha256-Y='"}};
  const CspPolicy policy = {{"script-src", "'self'"}, {"style-src", "'unsafe-inline'"}};
  EXPECT_EQ(compose_csp(policy, {"style-src"}, sources), "script-src 'self' 'sha256-X='; style-src 'unsafe-inline'");
  EXPECT_EQ(compose_csp(policy, {}, sources), "script-src 'self' 'sha256-X='; style-src 'unsafe-inline' 'sha256-Y='");
  EXPECT_EQ(compose_csp(policy, {"script-src"}, sources), "script-src 'self'; style-src 'unsafe-inline' 'sha256-Y='");
}

// Directives come out in name order, not in the order given, and a directive with an empty value
// is written as its name alone.
TEST(ComposeCsp, DirectiveWithoutSourcesIsItsNameAlone) {
  EXPECT_EQ(compose_csp({{"upgrade-insecure-requests", ""}, {"base-uri", "'self'"}}, {}, {}),
            "base-uri 'self'; upgrade-insecure-requests");
}

}  // namespace
}  // namespace morvane::framework
