// asset_request.h: how a request of the webview to the application's own origin becomes an
// embedded asset. Display-free so that it can be tested and measured on its own; the GTK host's
// URI scheme handler is a thin shell around resolve_asset_request().
//
// Resolution: the address up to its first '?' or '#'; the local origin removed (any other
// origin gives the empty path); one trailing '/' removed; percent-decoded (byte sequences that are
// not UTF-8 become U+FFFD); empty becomes "index.html", else the leading '/' goes; the key is the
// path's parts, split at '/' and '\', joined by '/' behind a leading '/'. Then the key, the key
// with ".html", with "/index.html", and "/index.html" are tried in turn. A page (".html") gets the
// Content-Security-Policy header composed by compose_csp().
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/context.h"

namespace morvane::framework {

inline constexpr std::string_view kLocalOrigin = "morvane://localhost";

struct AssetResponse {
  std::string asset_key;  // the key that was served
  std::vector<uint8_t> body;
  std::string content_type;
  std::optional<std::string> content_security_policy;
};

enum class AssetLogLevel { kDebug, kError };
using AssetLog = std::function<void(AssetLogLevel level, const std::string& message)>;

// The path of steps 1 to 5 (no leading '/'); exposed for tests.
std::string request_path(std::string_view url);

// Nothing when no key hits, not even the start page (the request fails; logged at error level).
std::optional<AssetResponse> resolve_asset_request(const AppContext& context, std::string_view url,
                                                   const AssetLog& log = {});

// The policy of a page served under `asset_key`: the configured one with the page's hash sources
// added. Script sources go to script-src (with 'self' first added when it lacks it), style
// sources to style-src, except into directives that `exempt` lists. Directives are written as
// "name sources", joined by "; ".
std::string compose_csp(const CspPolicy& policy, const std::vector<std::string>& exempt,
                        const std::vector<HashSource>& sources);

}  // namespace morvane::framework
