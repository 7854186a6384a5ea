// window_events.h: closing the window keeps the application running in the notification area.
// All of them run on the main thread and ignore every failure of a window operation.
#pragma once

#include "framework/app_handle.h"
#include "framework/tray.h"
#include "framework/window_event.h"

namespace morvane::startup {

inline constexpr const char* kMainWindow = "main";

// A close request hides the window instead and sends "tray-minimized" (payload null).
void on_window_event(framework::Window& window, framework::WindowEvent& event);
// "show" shows and focuses "main"; "quit" exits with code 0; other ids do nothing.
void on_tray_menu_event(framework::AppHandle& app, const framework::TrayMenuEvent& event);
// Only a left click whose button has been released shows and focuses "main".
void on_tray_icon_event(framework::TrayIcon& tray, const framework::TrayIconEvent& event);
// Shows and focuses "main", as the tray's "show" does; a later start of the program asks for it too.
void show_main_window(framework::AppHandle& app);

}  // namespace morvane::startup
