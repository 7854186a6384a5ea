/*
 * Runs once at startup to resolve the database path inside the app's data folder and register the
 * update and database states with the app. It then logs the start and builds the tray icon, whose
 * menu and click events are passed to the handlers in window_events. A failure to make either menu
 * item, the menu or the tray returns that error at once, so the later steps do not run.
 */
#include "startup/setup_hook.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app_update/update_state.h"
#include "base/file.h"
#include "base/test_build.h"
#include "startup/window_events.h"
#include "store/db_state.h"
#include "store/log.h"

namespace morvane::startup {

// A data folder that cannot be resolved ends the process with exit code 1 before any state is
// registered. The folder's creation result is ignored, so a folder that cannot be made shows up
// only when the database file is used.
std::filesystem::path db_path_at_startup(const framework::App& app) {
  auto dir = app.app_data_dir();
  if (!dir) {
    std::fputs("morvane: no app data dir\n", stderr);
    std::exit(1);
  }
  (void)create_private_directories(*dir);  // 0700: the folder holds nothing for other users
  return *dir / store::kFirstDbFileName;
}

Result<void> setup_hook(framework::App& app) {
  const std::filesystem::path db_path = db_path_at_startup(app);

  app.state().manage(std::make_unique<app_update::UpdateState>());
  app.state().manage(std::make_unique<store::DbState>(db_path));

  store::log_write(db_path, "INFO", "app", kTestBuild ? "Morvane started (test build)" : "Morvane started");

  auto show = framework::make_menu_item("show", "Morvane öffnen", true, std::nullopt);
  if (!show.ok()) return show.error();
  auto quit = framework::make_menu_item("quit", "Beenden", true, std::nullopt);
  if (!quit.ok()) return quit.error();
  auto menu = framework::make_menu({std::move(show).value(), std::move(quit).value()});
  if (!menu.ok()) return menu.error();

  auto tray = framework::TrayIconBuilder()
                  .icon(app.default_window_icon())
                  .menu(std::move(menu).value())
                  .tooltip("Morvane")
                  .on_menu_event(on_tray_menu_event)
                  .on_tray_icon_event(on_tray_icon_event)
                  .build(app);
  if (!tray.ok()) return tray.error();
  return success();
}

}  // namespace morvane::startup
