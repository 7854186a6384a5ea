// tray.h: the notification-area icon with its menu. The application describes the icon with a
// TrayIconBuilder; the host shows it and reports clicks back through the icon's two handlers, on
// the main thread. Hosts without a notification area keep the icon and still deliver the events
// that they can produce.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "framework/context.h"

namespace morvane::framework {

class App;
class AppHandle;

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;
};

// Fails for an empty id or text.
Result<MenuItem> make_menu_item(std::string id, std::string text, bool enabled, std::optional<std::string> accelerator);

struct Menu {
  std::vector<MenuItem> items;
};

// Fails when two items share an id, since a click could not tell them apart.
Result<Menu> make_menu(std::vector<MenuItem> items);

struct TrayMenuEvent {
  std::string id;  // the id of the clicked item
};

struct TrayIconEvent {
  enum class Kind { kClick, kDoubleClick, kEnter, kMove, kLeave };
  enum class Button { kLeft, kRight, kMiddle };
  enum class ButtonState { kUp, kDown };
  Kind kind = Kind::kClick;
  Button button = Button::kLeft;
  ButtonState button_state = ButtonState::kUp;
};

class TrayIcon;
using TrayMenuHandler = std::function<void(AppHandle& app, const TrayMenuEvent& event)>;
using TrayIconHandler = std::function<void(TrayIcon& tray, const TrayIconEvent& event)>;

class TrayIcon {
 public:
  TrayIcon(AppHandle& app, std::string id, Icon icon, Menu menu, std::string tooltip, TrayMenuHandler on_menu,
           TrayIconHandler on_icon);

  const std::string& id() const { return id_; }
  const Icon& icon() const { return icon_; }
  const Menu& menu() const { return menu_; }
  const std::string& tooltip() const { return tooltip_; }
  AppHandle& app() const { return app_; }

  // Called by the host on the main thread.
  void deliver_menu_event(const TrayMenuEvent& event);
  void deliver_icon_event(const TrayIconEvent& event);

 private:
  AppHandle& app_;
  std::string id_;
  Icon icon_;
  Menu menu_;
  std::string tooltip_;
  TrayMenuHandler on_menu_;
  TrayIconHandler on_icon_;
};

class TrayIconBuilder {
 public:
  TrayIconBuilder& icon(const Icon* icon);
  TrayIconBuilder& menu(Menu menu);
  TrayIconBuilder& tooltip(std::string text);
  TrayIconBuilder& on_menu_event(TrayMenuHandler handler);
  TrayIconBuilder& on_tray_icon_event(TrayIconHandler handler);
  // Fails without an icon image, or when the host cannot show the icon.
  Result<TrayIcon*> build(App& app);

 private:
  std::optional<Icon> icon_;
  Menu menu_;
  std::string tooltip_;
  TrayMenuHandler on_menu_;
  TrayIconHandler on_icon_;
};

}  // namespace morvane::framework
