#include "config/app_context.h"

#include <memory>
#include <utility>

#include "base/version.h"
#include "config/capability.h"
#include "config/embedded_assets.h"
#include "config/window_icon.h"

namespace morvane::config {
namespace {

constexpr const char* kProductName = "Morvane";
constexpr const char* kIdentifier = "com.morvane.app";
constexpr const char* kDescription = "Lokale KI-gestützte Finanzanalyse";
constexpr const char* kAuthors = "Lena Hartmann";

framework::WindowConfig main_window() {
  framework::WindowConfig w;
  w.label = "main";
  w.url = "index.html";
  w.title = kProductName;
  w.width = 1280;
  w.height = 820;
  w.min_width = 980;
  w.min_height = 640;
  w.center = false;
  w.resizable = w.maximizable = w.minimizable = w.closable = true;
  w.visible = w.focus = w.decorations = true;
  w.fullscreen = w.maximized = w.always_on_top = w.skip_taskbar = false;
  w.drag_drop_enabled = true;
  w.zoom_hotkeys_enabled = false;
  w.incognito = false;
  return w;
}

}  // namespace

framework::CspPolicy production_policy() {
  return {
      {"base-uri", "'self'"},
      // ipc: and http://ipc.localhost are the command channel; no other host is reachable.
      {"connect-src", "'self' ipc: http://ipc.localhost blob: data:"},
      {"default-src", "'self'"},
      {"font-src", "'self' data:"},
      {"form-action", "'none'"},
      {"frame-src", "'none'"},
      {"img-src", "'self' data: blob:"},
      {"object-src", "'none'"},
      // The OCR engine compiles WebAssembly; plain eval stays forbidden.
      {"script-src", "'self' 'wasm-unsafe-eval'"},
      {"style-src", "'self' 'unsafe-inline'"},
      // The OCR engine and the PDF renderer run in workers, some started from blob: URLs.
      {"worker-src", "'self' blob:"},
  };
}

framework::CspPolicy development_policy() {
  framework::CspPolicy policy = production_policy();
  policy["connect-src"] = "'self' ipc: http://ipc.localhost blob: data: ws://localhost:1420";
  policy["script-src"] = "'self' 'unsafe-inline' 'wasm-unsafe-eval'";
  return policy;
}

std::string policy_text(const framework::CspPolicy& policy) {
  std::string text;
  for (const auto& [directive, sources] : policy) {
    if (!text.empty()) text += "; ";
    text += directive;
    text += ' ';
    text += sources;
  }
  return text;
}

framework::AppContext generate_app_context(AssetTable table) {
  framework::AppContext context;
  context.product_name = kProductName;
  context.identifier = kIdentifier;
  context.package = {kProductName, kVersion, kAuthors, kDescription};
  context.window = main_window();
  context.csp = production_policy();
  context.dev_csp = development_policy();
  // A hash in style-src would switch off its 'unsafe-inline', which the page's styles rely on.
  context.csp_exempt_directives = {"style-src"};
  context.default_window_icon = default_window_icon();
  context.assets = std::make_unique<EmbeddedAssets>(table);
  context.capability = resolved_capability();
  return context;
}

}  // namespace morvane::config
