/*
 * These tests check that generate_app_context yields the expected product identity, main window
 * settings, content security policies and bundled assets. Each policy is rendered with policy_text
 * and split back by parse_policy into a directive map. For both production and development, that
 * map must match kDirectives exactly. Only the production policy is further checked to exclude
 * eval and inline script.
 */
#include "config/app_context.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace morvane::config {
namespace {

struct DirectiveCase {
  const char* directive;
  const char* production;
  const char* development;
};
// Development differs from production only in connect-src, which adds a ws source, and in
// script-src, which adds 'unsafe-inline'.
const DirectiveCase kDirectives[] = {
    {"base-uri", "'self'", "'self'"},
    {"connect-src", "'self' ipc: http://ipc.localhost blob: data:",
     "'self' ipc: http://ipc.localhost blob: data: ws://localhost:1420"},
    {"default-src", "'self'", "'self'"},
    {"font-src", "'self' data:", "'self' data:"},
    {"form-action", "'none'", "'none'"},
    {"frame-src", "'none'", "'none'"},
    {"img-src", "'self' data: blob:", "'self' data: blob:"},
    {"object-src", "'none'", "'none'"},
    {"script-src", "'self' 'wasm-unsafe-eval'", "'self' 'unsafe-inline' 'wasm-unsafe-eval'"},
    {"style-src", "'self' 'unsafe-inline'", "'self' 'unsafe-inline'"},
    {"worker-src", "'self' blob:", "'self' blob:"},
};

// Reads "name sources; name sources" back into its directives.
std::map<std::string, std::string> parse_policy(const std::string& text) {
  std::map<std::string, std::string> directives;
  size_t pos = 0;
  // Using <= reads the last part as well. For "a x; b y" (size 8), the first part ends at 3 and
  // pos becomes 5. The next search fails, so the part runs to 8 and pos becomes 10, which ends the
  // loop. An empty text or a trailing "; " yields an empty part, which fails the space check
  // below.
  while (pos <= text.size()) {
    size_t end = text.find("; ", pos);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(pos, end - pos);
    const size_t space = part.find(' ');
    EXPECT_NE(space, std::string::npos) << part;
    // A repeated directive fails the test instead of silently replacing the first one.
    EXPECT_FALSE(directives.count(part.substr(0, space))) << "repeated " << part;
    directives[part.substr(0, space)] = part.substr(space + 1);
    pos = end + 2;
  }
  return directives;
}

TEST(PolicyText, HoldsEveryDirectiveWithItsExactSources) {
  const auto production = parse_policy(policy_text(production_policy()));
  const auto development = parse_policy(policy_text(development_policy()));
  // Equal sizes together with at() on every row, which throws for a missing directive, mean each
  // map holds exactly the table's directives.
  EXPECT_EQ(production.size(), std::size(kDirectives));
  EXPECT_EQ(development.size(), std::size(kDirectives));
  for (const auto& row : kDirectives) {
    EXPECT_EQ(production.at(row.directive), row.production) << row.directive;
    EXPECT_EQ(development.at(row.directive), row.development) << row.directive;
  }
}

TEST(PolicyText, NeverAdmitsEvalOrInlineScriptInProduction) {
  const std::string text = policy_text(production_policy());
  // The quotes keep the allowed 'wasm-unsafe-eval' from matching.
  EXPECT_EQ(text.find("'unsafe-eval'"), std::string::npos);
  // 'unsafe-inline' is checked only within script-src, because style-src contains it in both
  // policies.
  EXPECT_EQ(parse_policy(text).at("script-src").find("'unsafe-inline'"), std::string::npos);
}

TEST(AppContext, CarriesIdentityWindowAndPolicies) {
  const framework::AppContext context = generate_app_context();
  EXPECT_EQ(context.product_name, "Morvane");
  EXPECT_EQ(context.identifier, "com.morvane.app");
  EXPECT_EQ(context.package.name, "Morvane");
  EXPECT_EQ(context.package.version, "1.0.3");
  EXPECT_EQ(context.package.description, "Lokale KI-gestützte Finanzanalyse");
  EXPECT_FALSE(context.package.authors.empty());

  const framework::WindowConfig& w = context.window;
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Morvane");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 820);
  EXPECT_EQ(w.min_width, 980);
  EXPECT_EQ(w.min_height, 640);
  EXPECT_FALSE(w.max_width.has_value());
  EXPECT_FALSE(w.max_height.has_value());
  EXPECT_FALSE(w.center);
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_TRUE(w.visible && w.focus && w.decorations && w.drag_drop_enabled);
  EXPECT_FALSE(w.fullscreen || w.maximized || w.always_on_top || w.skip_taskbar);
  EXPECT_FALSE(w.zoom_hotkeys_enabled);
  EXPECT_FALSE(w.incognito);

  EXPECT_EQ(context.csp, production_policy());
  EXPECT_EQ(context.dev_csp, development_policy());
  // style-src is the only directive listed as exempt.
  EXPECT_EQ(context.csp_exempt_directives, std::vector<std::string>{"style-src"});
}

TEST(AppContext, CarriesTheWindowIconAndTheAssets) {
  const framework::AppContext context = generate_app_context();
  EXPECT_EQ(context.default_window_icon.width, 16u);
  EXPECT_EQ(context.default_window_icon.height, 16u);
  // A 16×16 icon at four RGBA bytes per pixel gives 16 × 16 × 4 = 1024 bytes.
  EXPECT_EQ(context.default_window_icon.rgba.size(), 1024u);
  ASSERT_NE(context.assets, nullptr);
  EXPECT_TRUE(context.assets->find_asset("/index.html").has_value());
}

}  // namespace
}  // namespace morvane::config
