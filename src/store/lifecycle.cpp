// db_status, db_unlock, db_lock and db_reset. The unlock holds `db_path` for its whole run, the
// integrity check and the daily backup included, so no other lifecycle command sees the file
// half-way; bodies that use get_conn keep working on the old connection until the final swap.
#include "store/lifecycle.h"

#include <filesystem>

#include "store/backups_internal.h"
#include "store/cipher.h"
#include "store/daily_backup.h"
#include "store/error_text.h"
#include "store/log.h"
#include "store/recovery_commands.h"
#include "store/schema_upkeep.h"

namespace morvane::store {
namespace fs = std::filesystem;

namespace {

bool file_exists(const fs::path& path) {
  std::error_code ec;
  (void)fs::status(path, ec);
  return !ec;
}

// The first row of the integrity report, "unknown" when it cannot be read.
std::string integrity_report(Connection& conn) {
  auto row = conn.query_row<std::string>("PRAGMA integrity_check;", {}, [](Row& r) { return r.text(0); });
  return row.ok() ? *row : "unknown";
}

}  // namespace

Result<std::string> db_status(DbState& state) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  if (!file_exists(**path)) return std::string("needs_setup");
  bool readable_without_key = reads_without_key(**path);
  auto conn = state.conn.lock();
  if (!conn.ok()) return conn.error();
  if ((**conn).has_value()) return std::string("unlocked");
  return std::string(readable_without_key ? "needs_migration" : "locked");
}

Result<bool> db_unlock(DbState& state, SecretString password) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  const fs::path& db_path = **path;

  auto conn = open_keyed(db_path, password);
  if (!conn.ok()) return when_wrong_key(conn.error(), kWrongPasswordText);

  std::string report = integrity_report(*conn);
  if (report != "ok") {
    log_write(db_path, "ERROR", "db_unlock", "Integrity check failed: " + report);
    return CommandError{"db_integrity_failed"};
  }
  daily_backup(db_path);

  // A table or a column the disk has no room for keeps the profile locked, with the engine's
  // reason; the default account that does not fit waits for a later unlock.
  auto current = bring_up_to_date(std::move(*conn), {.file = db_path,
                                                     .db_path = db_path,
                                                     .password = password,
                                                     .source = "db_unlock",
                                                     .accounts = AccountUpkeep::kMayWait});
  if (!current.ok()) return current.error();
  remove_new_database(db_path);  // what an interrupted command was building to take the file's name
  recovery_settle_staged(state, db_path, password);
  recovery_upgrade(state, db_path, password);

  auto slot = state.conn.lock();
  if (!slot.ok()) return slot.error();
  **slot = std::move(*current);
  return true;
}

Result<bool> db_lock(DbState& state) {
  if (auto closed = close_connection(state); !closed.ok()) return closed.error();
  return true;
}

Result<bool> db_reset(DbState& state) {
  if (auto closed = close_connection(state); !closed.ok()) return closed.error();
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  if (file_exists(**path)) {
    if (auto removed = remove_file(**path); !removed.ok()) return removed.error();
  }
  return true;
}

}  // namespace morvane::store
