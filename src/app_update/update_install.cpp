/*
 * Installs the downloaded update. It first checks that the stored package belongs to the record
 * still pending, then closes the database connection and copies the profile databases in the data
 * directory. It logs the copy and has the configured installer install the bytes and restart.
 * Failures after the connection closes go to the backup or install error handlers with the
 * database path.
 */
#include "app_update/pre_update_backup.h"
#include "app_update/update_commands.h"
#include "store/log.h"

namespace morvane::app_update {

Result<void> update_install(framework::AppHandle& app, store::DbState& db, UpdateState& state) {
  return update_install_with(app, db, state, default_updater_settings());
}

Result<void> update_install_with(framework::AppHandle& app, store::DbState& db, UpdateState& state,
                                 const UpdaterSettings& settings) {
  PendingUpdate update;
  {
    auto pending = state.pending_update.lock();
    if (!pending.ok()) return pending.error();
    if (!**pending) return CommandError{"update_none"};
    update = ***pending;
  }
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  {
    auto package = state.package_bytes.lock();
    if (!package.ok()) return package.error();
    // Only a package verified for the record that is pending now may be installed.
    if (!**package || !((**package)->update == update)) return CommandError{"update_not_downloaded"};
    // Copying the shared pointer keeps the bytes alive for the install after the lock is released,
    // even if a later check empties the slot.
    bytes = (**package)->bytes;
  }
  // From here on the database counts as locked, whatever happens next.
  if (auto closed = store::close_connection(db); !closed.ok()) return closed.error();
  auto db_path = store::active_db_path(db);
  if (!db_path.ok()) return db_path.error();
  // The backup is given the directory that holds the active database, not the file itself.
  std::filesystem::path data_dir = db_path->parent_path();

  auto copies = backup_databases_before_update(data_dir);
  if (!copies.ok()) return on_update_backup_error(copies.error(), *db_path);
  store::log_write(*db_path, "INFO", "update",
                   "Sicherung vor Update " + update.version + " angelegt (" + std::to_string(*copies) +
                       " Profil(e)), Installation startet");

  if (!settings.installer) return on_update_install_error(CommandError{"no installer is configured"}, *db_path);
  if (auto installed = settings.installer->install(*bytes, update); !installed.ok())
    return on_update_install_error(installed.error(), *db_path);
  if (auto restarted = settings.installer->restart(app); !restarted.ok())
    return on_update_install_error(restarted.error(), *db_path);
  return success();
}

}  // namespace morvane::app_update
