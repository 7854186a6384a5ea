/*
 * Routes window and tray events to the main window. A close request is vetoed: the window is
 * hidden and "tray-minimized" is emitted, so the app keeps running in the tray. The tray's "show"
 * item and a released left click both go through show_main_window, which does nothing when no
 * window named "main" exists.
 */
#include "startup/window_events.h"

namespace morvane::startup {

void show_main_window(framework::AppHandle& app) {
  framework::Window* window = app.get_window(kMainWindow);
  if (!window) return;
  window->show();
  window->set_focus();
}

void on_window_event(framework::Window& window, framework::WindowEvent& event) {
  if (event.kind() != framework::WindowEvent::Kind::kCloseRequested) return;
  event.prevent_close();
  window.hide();
  window.app().emit("tray-minimized", "null");
}

void on_tray_menu_event(framework::AppHandle& app, const framework::TrayMenuEvent& event) {
  if (event.id == "show") {
    show_main_window(app);
  } else if (event.id == "quit") {
    app.exit(0);
  }
}

void on_tray_icon_event(framework::TrayIcon& tray, const framework::TrayIconEvent& event) {
  using Event = framework::TrayIconEvent;
  if (event.kind != Event::Kind::kClick || event.button != Event::Button::kLeft ||
      event.button_state != Event::ButtonState::kUp) {
    return;
  }
  show_main_window(tray.app());
}

}  // namespace morvane::startup
