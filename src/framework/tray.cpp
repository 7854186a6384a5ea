/*
 * Validates menus and tray icon descriptions and hands each finished icon to the App, which keeps
 * it. TrayIcon only stores what it was built with and forwards host events to its two optional
 * handlers.
 */
#include "framework/tray.h"

#include <set>

#include "framework/app.h"

namespace morvane::framework {

Result<MenuItem> make_menu_item(std::string id, std::string text, bool enabled,
                                std::optional<std::string> accelerator) {
  if (id.empty()) return CommandError{"menu item needs an id"};
  if (text.empty()) return CommandError{"menu item `" + id + "` needs a text"};
  return MenuItem{std::move(id), std::move(text), enabled, std::move(accelerator)};
}

Result<Menu> make_menu(std::vector<MenuItem> items) {
  std::set<std::string> ids;
  for (const auto& item : items) {
    // An empty list is accepted; insert reports a repeated id, and the first repeat fails the
    // whole menu.
    if (!ids.insert(item.id).second) return CommandError{"menu item id `" + item.id + "` is used twice"};
  }
  return Menu{std::move(items)};
}

TrayIcon::TrayIcon(AppHandle& app, std::string id, Icon icon, Menu menu, std::string tooltip, TrayMenuHandler on_menu,
                   TrayIconHandler on_icon)
    : app_(app),
      id_(std::move(id)),
      icon_(std::move(icon)),
      menu_(std::move(menu)),
      tooltip_(std::move(tooltip)),
      on_menu_(std::move(on_menu)),
      on_icon_(std::move(on_icon)) {}

void TrayIcon::deliver_menu_event(const TrayMenuEvent& event) {
  // With no handler set the event is dropped. The menu handler receives the app, while the icon
  // handler receives this icon.
  if (on_menu_) on_menu_(app_, event);
}

void TrayIcon::deliver_icon_event(const TrayIconEvent& event) {
  if (on_icon_) on_icon_(*this, event);
}

TrayIconBuilder& TrayIconBuilder::icon(const Icon* icon) {
  // A null pointer leaves any icon set earlier in place.
  if (icon) icon_ = *icon;
  return *this;
}
TrayIconBuilder& TrayIconBuilder::menu(Menu menu) {
  menu_ = std::move(menu);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::tooltip(std::string text) {
  tooltip_ = std::move(text);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::on_menu_event(TrayMenuHandler handler) {
  on_menu_ = std::move(handler);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayIconHandler handler) {
  on_icon_ = std::move(handler);
  return *this;
}

Result<TrayIcon*> TrayIconBuilder::build(App& app) {
  // Needs four bytes per pixel, computed in size_t; a 16×16 image must hold exactly 1024 bytes,
  // and a zero width or height is refused.
  if (!icon_ || icon_->width == 0 || icon_->height == 0 ||
      icon_->rgba.size() != size_t{icon_->width} * icon_->height * 4) {
    return CommandError{"tray icon needs an RGBA icon image"};
  }
  // Numbering follows the count of icons the App already holds, so the first icon is "tray-1".
  std::string id = "tray-" + std::to_string(app.tray_icons().size() + 1);
  return app.add_tray_icon(std::make_unique<TrayIcon>(app, std::move(id), std::move(*icon_), std::move(menu_),
                                                      std::move(tooltip_), std::move(on_menu_), std::move(on_icon_)));
}

}  // namespace morvane::framework
