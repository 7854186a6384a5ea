// setup_hook.h: what the application does once when its event loop starts: registers the two
// managed states (UpdateState, then DbState with the database locked), writes the first log line
// and puts the tray icon with its menu into the notification area. It opens no database and
// starts no thread.
#pragma once

#include <filesystem>

#include "base/result.h"
#include "framework/app.h"

namespace morvane::startup {

// The data folder (created with its parents, 0700; a failure to create it is ignored) joined with
// the first profile's database file name (store::kFirstDbFileName). Without a resolvable data
// folder the process stops: "no app data dir".
std::filesystem::path db_path_at_startup(const framework::App& app);

// An error (a menu item, the menu or the tray icon could not be made) stops the application.
Result<void> setup_hook(framework::App& app);

}  // namespace morvane::startup
