// update_commands.h: the three update commands. Each runs as a task on a worker thread and takes
// the mutexes of UpdateState (and, to install, DbState's conn and then db_path) one at a time,
// each only for a short read or write, never across a network wait.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app_update/update_state.h"
#include "app_update/updater.h"
#include "base/result.h"
#include "framework/app_handle.h"
#include "store/db_state.h"

namespace morvane::app_update {

// Each command comes twice: under its name with the compiled-in settings (and a test build's
// seams), and as `..._with` with the settings given, which tests use.

// Checks the manifest (when the build can install updates) and keeps a found update pending.
// Replies {available,download_url,latest_version,mode,release_notes} or {available,mode}; when
// the build has no installer kind or the manifest fails, the maker's notice with mode "download".
Result<nlohmann::json> update_check(framework::AppHandle& app, UpdateState& state,
                                    const std::optional<std::string>& lang);
Result<nlohmann::json> update_check_with(framework::AppHandle& app, UpdateState& state,
                                         const std::optional<std::string>& lang, const UpdaterSettings& settings);

// Downloads and verifies the pending update's package, sending `update-progress` for every piece
// before the reply, and keeps it with the record it was verified for.
Result<void> update_download(framework::AppHandle& app, UpdateState& state);
Result<void> update_download_with(framework::AppHandle& app, UpdateState& state, const UpdaterSettings& settings);

// Locks the database, copies every profile database, installs the package and restarts. Returns
// only when something failed, or when a recording installer stood in for the restart.
Result<void> update_install(framework::AppHandle& app, store::DbState& db, UpdateState& state);
Result<void> update_install_with(framework::AppHandle& app, store::DbState& db, UpdateState& state,
                                 const UpdaterSettings& settings);

// "test" when MORVANE_UPDATE_CHANNEL, trimmed, reads test in any letter case; else "stable".
std::string update_channel();
// "en" when `lang`, trimmed, reads en in any letter case; else "de".
std::string update_lang(const std::optional<std::string>& lang);

// One INFO line with the source "update" beside the active database, if DbState is registered
// and its path can be read.
void log_update(framework::AppHandle& app, const std::string& message);

}  // namespace morvane::app_update
