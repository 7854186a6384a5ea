/*
 * Holds the compiled-in allow-list of framework commands and expands it into the resolved
 * capability that the application context carries. Each row pairs a command name with a grant
 * count. Compile-time checks fix the list at 122 names in strictly ascending byte order, and
 * resolved_capability relies on that order when it inserts. Both functions read only constant
 * data, so every call returns the same result.
 */
#include "config/capability.h"

#include <iterator>

namespace morvane::config {
namespace {

// The grants: the default sets of the built-in modules app, event, image, menu, path, resources,
// tray, webview and window; the default sets of autostart, dialog (whose message, open and save
// are granted a second time), fs and notification; and fs's read-file and write-file permissions
// (write_file, open, write). Nothing of the updater. The two "scope-app-*" names come with fs's
// default set as names of folder scopes: no command bears them, so they allow nothing.
constexpr AllowedCommand kAllowed[] = {
    {"plugin:app|bundle_type", 1},
    {"plugin:app|framework_version", 1},
    {"plugin:app|identifier", 1},
    {"plugin:app|name", 1},
    {"plugin:app|register_listener", 1},
    {"plugin:app|remove_listener", 1},
    {"plugin:app|version", 1},
    {"plugin:autostart|disable", 1},
    {"plugin:autostart|enable", 1},
    {"plugin:autostart|is_enabled", 1},
    {"plugin:dialog|message", 2},
    {"plugin:dialog|open", 2},
    {"plugin:dialog|save", 2},
    {"plugin:event|emit", 1},
    {"plugin:event|emit_to", 1},
    {"plugin:event|listen", 1},
    {"plugin:event|unlisten", 1},
    {"plugin:fs|exists", 1},
    {"plugin:fs|mkdir", 1},
    {"plugin:fs|open", 1},
    {"plugin:fs|read_dir", 1},
    {"plugin:fs|read_file", 2},
    {"plugin:fs|read_text_file", 1},
    {"plugin:fs|read_text_file_lines", 1},
    {"plugin:fs|read_text_file_lines_next", 1},
    {"plugin:fs|scope-app-index", 1},
    {"plugin:fs|scope-app-recursive", 1},
    {"plugin:fs|write", 1},
    {"plugin:fs|write_file", 1},
    {"plugin:image|from_bytes", 1},
    {"plugin:image|from_path", 1},
    {"plugin:image|new", 1},
    {"plugin:image|rgba", 1},
    {"plugin:image|size", 1},
    {"plugin:menu|append", 1},
    {"plugin:menu|create_default", 1},
    {"plugin:menu|get", 1},
    {"plugin:menu|insert", 1},
    {"plugin:menu|is_checked", 1},
    {"plugin:menu|is_enabled", 1},
    {"plugin:menu|items", 1},
    {"plugin:menu|new", 1},
    {"plugin:menu|popup", 1},
    {"plugin:menu|prepend", 1},
    {"plugin:menu|remove", 1},
    {"plugin:menu|remove_at", 1},
    {"plugin:menu|set_accelerator", 1},
    {"plugin:menu|set_as_app_menu", 1},
    {"plugin:menu|set_as_help_menu_for_nsapp", 1},
    {"plugin:menu|set_as_window_menu", 1},
    {"plugin:menu|set_as_windows_menu_for_nsapp", 1},
    {"plugin:menu|set_checked", 1},
    {"plugin:menu|set_enabled", 1},
    {"plugin:menu|set_icon", 1},
    {"plugin:menu|set_text", 1},
    {"plugin:menu|text", 1},
    {"plugin:notification|batch", 1},
    {"plugin:notification|cancel", 1},
    {"plugin:notification|check_permissions", 1},
    {"plugin:notification|create_channel", 1},
    {"plugin:notification|delete_channel", 1},
    {"plugin:notification|get_active", 1},
    {"plugin:notification|get_pending", 1},
    {"plugin:notification|is_permission_granted", 1},
    {"plugin:notification|list_channels", 1},
    {"plugin:notification|notify", 1},
    {"plugin:notification|permission_state", 1},
    {"plugin:notification|register_action_types", 1},
    {"plugin:notification|register_listener", 1},
    {"plugin:notification|remove_active", 1},
    {"plugin:notification|request_permission", 1},
    {"plugin:notification|show", 1},
    {"plugin:path|basename", 1},
    {"plugin:path|dirname", 1},
    {"plugin:path|extname", 1},
    {"plugin:path|is_absolute", 1},
    {"plugin:path|join", 1},
    {"plugin:path|normalize", 1},
    {"plugin:path|resolve", 1},
    {"plugin:path|resolve_directory", 1},
    {"plugin:resources|close", 1},
    {"plugin:tray|get_by_id", 1},
    {"plugin:tray|new", 1},
    {"plugin:tray|remove_by_id", 1},
    {"plugin:tray|set_icon", 1},
    {"plugin:tray|set_icon_as_template", 1},
    {"plugin:tray|set_menu", 1},
    {"plugin:tray|set_show_menu_on_left_click", 1},
    {"plugin:tray|set_temp_dir_path", 1},
    {"plugin:tray|set_title", 1},
    {"plugin:tray|set_tooltip", 1},
    {"plugin:tray|set_visible", 1},
    {"plugin:webview|get_all_webviews", 1},
    {"plugin:webview|internal_toggle_devtools", 1},
    {"plugin:webview|webview_position", 1},
    {"plugin:webview|webview_size", 1},
    {"plugin:window|available_monitors", 1},
    {"plugin:window|current_monitor", 1},
    {"plugin:window|cursor_position", 1},
    {"plugin:window|get_all_windows", 1},
    {"plugin:window|inner_position", 1},
    {"plugin:window|inner_size", 1},
    {"plugin:window|internal_toggle_maximize", 1},
    {"plugin:window|is_always_on_top", 1},
    {"plugin:window|is_closable", 1},
    {"plugin:window|is_decorated", 1},
    {"plugin:window|is_enabled", 1},
    {"plugin:window|is_focused", 1},
    {"plugin:window|is_fullscreen", 1},
    {"plugin:window|is_maximizable", 1},
    {"plugin:window|is_maximized", 1},
    {"plugin:window|is_minimizable", 1},
    {"plugin:window|is_minimized", 1},
    {"plugin:window|is_resizable", 1},
    {"plugin:window|is_visible", 1},
    {"plugin:window|monitor_from_point", 1},
    {"plugin:window|outer_position", 1},
    {"plugin:window|outer_size", 1},
    {"plugin:window|primary_monitor", 1},
    {"plugin:window|scale_factor", 1},
    {"plugin:window|theme", 1},
    {"plugin:window|title", 1},
};

// Compares each name with its predecessor using string_view's operator<. A name that equals or
// sorts before the one above it fails, so duplicate names are rejected as well as misplaced ones.
constexpr bool strictly_ascending(std::span<const AllowedCommand> rows) {
  for (size_t i = 1; i < rows.size(); ++i) {
    if (!(rows[i - 1].name < rows[i].name)) return false;
  }
  return true;
}
// Fixes the row count, so an edit that adds or removes a command fails to compile unless this
// number changes with it.
static_assert(std::size(kAllowed) == 122);
// Breaks the build when a row is out of order; the end() hint in resolved_capability and the order
// promised by allowed_commands both depend on it.
static_assert(strictly_ascending(kAllowed), "the allow-list is kept in byte order");

// The only window label any grant carries; it matches the label that main_window in
// app_context.cpp gives the window, which ties every grant to that window.
constexpr std::string_view kMainWindow = "main";

}  // namespace

// The span views the static array, so it stays valid for the life of the process and keeps the
// array's byte order.
std::span<const AllowedCommand> allowed_commands() { return kAllowed; }

framework::ResolvedCapability resolved_capability() {
  framework::ResolvedCapability capability;
  // Built once and copied into every row: window main, no webview, no scope and local pages, as
  // the header lists.
  const framework::GrantEntry entry{{std::string(kMainWindow)}, {}, std::nullopt, framework::ExecutionContext::kLocal};
  // Each name sorts after every name already inserted, so end() is always the right hint.
  // row.grants sets the number of copies of the same entry: plugin:dialog|open with 2 gets two
  // identical entries, and plugin:app|name gets one.
  for (const auto& row : kAllowed) {
    capability.allowed.emplace_hint(capability.allowed.end(), std::string(row.name),
                                    std::vector<framework::GrantEntry>(row.grants, entry));
  }
  // The fs key is present in the global scopes but holds no values.
  capability.global_scopes.emplace("fs", framework::ScopeValues{});
  capability.app_permissions = false;
  return capability;
}

}  // namespace morvane::config
