/*
 * Turns a webview request to the local origin into an embedded asset response. request_path strips
 * the query and fragment, keeps only paths under the local origin, drops one trailing slash,
 * percent-decodes, repairs invalid UTF-8 and defaults to the start page. resolve_asset_request
 * then tries four keys against the context's asset provider, logging each miss at debug level. For
 * an HTML hit, when a policy is configured, it repairs the body to valid UTF-8 and attaches a
 * header that compose_csp builds from the page's hash sources.
 */
#include "framework/asset_request.h"

#include <algorithm>

#include "base/hex.h"
#include "base/utf8.h"
#include "framework/content_type.h"

namespace morvane::framework {
namespace {

// A '%' not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must be present: "%41" decodes to 'A', while a trailing "%4" or "%zz" is copied
    // byte by byte.
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hex_digit_value(s[i + 1]);
      int lo = hex_digit_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // For example, "%2F" gives 2*16+15 = 47, a '/'.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Splits `sources` at spaces, skipping runs of them, and compares whole tokens, so "'self'" does
// not match "'self'x".
bool has_source(std::string_view sources, std::string_view wanted) {
  size_t i = 0;
  while (i < sources.size()) {
    while (i < sources.size() && sources[i] == ' ') ++i;
    size_t end = sources.find(' ', i);
    if (end == std::string_view::npos) end = sources.size();
    if (sources.substr(i, end - i) == wanted) return true;
    i = end;
  }
  return false;
}

void append_source(std::string& sources, std::string_view source) {
  if (!sources.empty()) sources += ' ';
  sources += source;
}

bool is_exempt(const std::vector<std::string>& exempt, std::string_view directive) {
  return std::find(exempt.begin(), exempt.end(), directive) != exempt.end();
}

}  // namespace

std::string request_path(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  std::string_view path;
  if (url.starts_with(kLocalOrigin)) {
    std::string_view rest = url.substr(kLocalOrigin.size());
    // "morvane://localhostile/..." is another host, not the local origin with a path.
    if (rest.empty() || rest.front() == '/') path = rest;
  }
  // Only one trailing slash is removed, so "/docs/" becomes "/docs".
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = utf8_lossy(percent_decode(path));
  // The bare origin and any foreign origin both reach this point with an empty path and get the
  // start page.
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

std::string compose_csp(const CspPolicy& policy, const std::vector<std::string>& exempt,
                        const std::vector<HashSource>& sources) {
  // Works on a copy, so the configured policy in the context stays unchanged between pages.
  CspPolicy composed = policy;
  std::vector<const HashSource*> scripts, styles;
  for (const auto& s : sources) (s.kind == HashKind::kScript ? scripts : styles).push_back(&s);
  if (!scripts.empty() && !is_exempt(exempt, "script-src")) {
    std::string& directive = composed["script-src"];
    // 'self' is added only to script-src; style-src receives just the hashes.
    if (!has_source(directive, "'self'")) append_source(directive, "'self'");
    for (const auto* s : scripts) append_source(directive, s->text);
  }
  if (!styles.empty() && !is_exempt(exempt, "style-src")) {
    std::string& directive = composed["style-src"];
    for (const auto* s : styles) append_source(directive, s->text);
  }
  std::string header;
  // A directive with an empty value is written as its name alone, e.g. "upgrade-insecure-requests"
  // with no sources after it.
  for (const auto& [name, value] : composed) {
    if (!header.empty()) header += "; ";
    header += name;
    if (!value.empty()) {
      header += ' ';
      header += value;
    }
  }
  return header;
}

std::optional<AssetResponse> resolve_asset_request(const AppContext& context, std::string_view url,
                                                   const AssetLog& log) {
  if (!context.assets) {
    if (log) log(AssetLogLevel::kError, "no asset provider; cannot serve " + std::string(url));
    return std::nullopt;
  }
  const std::string path = request_path(url);
  std::string key = "/" + path;
  // Backslashes act as separators too, so the path "a\b.css" is looked up as "/a/b.css".
  std::replace(key.begin(), key.end(), '\\', '/');

  // Tried in order; for the path "docs" that is "/docs", "/docs.html", "/docs/index.html" and
  // finally "/index.html", so an unknown path falls back to the start page.
  const std::string candidates[] = {key, key + ".html", key + "/index.html", "/index.html"};
  std::optional<std::vector<uint8_t>> body;
  const std::string* hit = nullptr;
  for (const auto& candidate : candidates) {
    body = context.assets->find_asset(candidate);
    if (body) {
      // Points into `candidates`, which lives until the function returns, so asset_key and the CSP
      // lookup may use it.
      hit = &candidate;
      break;
    }
    if (log) log(AssetLogLevel::kDebug, "asset " + candidate + " not found");
  }
  if (!hit) {
    if (log) log(AssetLogLevel::kError, "asset not found for path " + path);
    return std::nullopt;
  }

  AssetResponse response;
  response.asset_key = *hit;
  // Only a hit under an ".html" key with a configured policy gets a header; every other asset
  // keeps its bytes exactly as stored.
  if (hit->ends_with(".html") && !context.csp.empty()) {
    std::string_view text(reinterpret_cast<const char*>(body->data()), body->size());
    if (!is_valid_utf8(text)) {
      std::string repaired = utf8_lossy(text);
      body->assign(repaired.begin(), repaired.end());
    }
    response.content_security_policy =
        compose_csp(context.csp, context.csp_exempt_directives, context.assets->hash_sources_for(*hit));
  }
  // The content type is judged from the body, the requested path and the key that hit, since a
  // fallback key can differ from what was asked for.
  response.content_type = content_type_for(*body, path, *hit);
  response.body = std::move(*body);
  return response;
}

}  // namespace morvane::framework
