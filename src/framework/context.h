// context.h: the application context that start-up builds once from the compiled-in
// configuration and hands to the host: identity, the one window, the content security policy,
// the default window icon and the embedded assets. Read-only once built; shared by all threads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/capability.h"

namespace morvane::framework {

struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";
  std::string title;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  bool center = false;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool visible = true, focus = true, decorations = true;
  bool fullscreen = false, maximized = false, always_on_top = false, skip_taskbar = false;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool incognito = false;
};

enum class HashKind { kScript, kStyle };
struct HashSource {
  HashKind kind;
  std::string text;  // "'sha256-<base64>'"
};

// The embedded front-end files. Lookups are exact and case-sensitive; the provider keeps no cache.
class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  virtual void prepare_assets() {}
  // The decompressed file, or nothing for an unknown key or a stream that does not decompress.
  virtual std::optional<std::vector<uint8_t>> find_asset(std::string_view key) const = 0;
  // Every entry as stored (compressed), in table order.
  virtual std::vector<std::pair<std::string_view, std::string_view>> list_assets() const = 0;
  // The shared script sources, then the page's own.
  virtual std::vector<HashSource> hash_sources_for(std::string_view key) const = 0;
};

struct Icon {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

struct PackageInfo {
  std::string name, version, authors, description;
};

// Directive name -> space-separated sources.
using CspPolicy = std::map<std::string, std::string>;

struct AppContext {
  std::string product_name;
  std::string identifier;  // names the per-user data folder
  PackageInfo package;
  WindowConfig window;
  CspPolicy csp;
  CspPolicy dev_csp;
  std::vector<std::string> csp_exempt_directives;  // receive no hash sources ("style-src")
  Icon default_window_icon;
  std::unique_ptr<AssetProvider> assets;
  // Which framework commands ("plugin:<facility>|<command>") the front end may call, from which
  // window and page; every other such call is refused. The application's own commands are not
  // subject to it.
  ResolvedCapability capability;
};

}  // namespace morvane::framework
