#include "store/recovery_commands.h"

#include "store/cipher.h"
#include "store/keyed_copy.h"
#include "store/password_rules.h"
#include "store/recovery.h"
#include "store/recovery_internal.h"
#include "store/recovery_staging.h"
#include "store/schema_upkeep.h"

namespace morvane::store {
namespace fs = std::filesystem;

namespace {

// The connection the recovered password opens.
Result<Connection> open_with_recovered(const fs::path& db_path, const SecretString& old_password) {
  // Opening creates a missing file; an empty new database is no recovery of the old one.
  std::error_code ec;
  if (!fs::exists(db_path, ec)) return CommandError{"no_db"};
  auto conn = open_keyed(db_path, old_password);
  if (!conn.ok()) return when_wrong_key(conn.error(), "recovery_decrypt_failed");
  return conn;
}

}  // namespace

Result<SecretString> db_recover(DbState& state, SecretString recovery_key, SecretString new_password) {
  if (auto rules = check_password_rules(new_password.view()); !rules.ok()) return rules.error();

  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  const fs::path& db_path = **path;

  auto old_password = recovery_read(db_path, recovery_key);
  if (!old_password.ok()) return old_password.error();
  auto conn = open_with_recovered(db_path, *old_password);
  if (!conn.ok()) return conn.error();

  // The slot's connection is held from here on: what it wrote during the copy would be lost with
  // the old file.
  auto slot = state.conn.lock();
  if (!slot.ok()) return slot.error();

  // The user is let in as by an unlock, so the file is first brought up to date as an unlock
  // brings it, and the copy carries that shape. This runs under the old password before anything
  // else is written: a table or a column that does not fit fails the recovery with the engine's
  // reason, the old password and the old key still in force.
  auto current = bring_up_to_date(std::move(*conn), {.file = db_path,
                                                     .db_path = db_path,
                                                     .password = *old_password,
                                                     .source = "db_recover",
                                                     .accounts = AccountUpkeep::kMayWait});
  if (!current.ok()) return current.error();

  auto issued = stage_recovery(db_path, new_password);
  if (!issued.ok()) return issued.error();
  if (auto replaced = replace_with_keyed_copy(*current, db_path, new_password); !replaced.ok()) {
    drop_staged_recovery(db_path);
    return replaced.error();
  }
  // Closes the connection that was there: it reads the old file, which has no name any more.
  **slot = open_replaced(db_path, new_password, "db_recover");
  // A failure here leaves the staged file: the next unlock puts it in place and hands its key out.
  if (auto adopted = adopt_staged_recovery(db_path); !adopted.ok()) return adopted.error();
  hand_out_staged_recovery(db_path, issued->recovery_text);
  return std::move(issued->key);
}

Result<SecretString> db_regenerate_recovery(DbState& state, SecretString password) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  const fs::path& db_path = **path;
  {
    // Read-only: issuing a key must never create a database file where there is none.
    auto conn = open_keyed(db_path, password, OpenMode::kReadOnly);
    if (!conn.ok()) return when_wrong_key(conn.error(), "pw_wrong");
  }
  auto issued = stage_recovery(db_path, password);
  if (!issued.ok()) return issued.error();
  if (auto adopted = adopt_staged_recovery(db_path); !adopted.ok()) {
    drop_staged_recovery(db_path);  // the previous file still holds the same password
    return adopted.error();
  }
  hand_out_staged_recovery(db_path, issued->recovery_text);
  return std::move(issued->key);
}

Result<std::optional<SecretString>> recovery_take_pending(DbState& state) {
  auto active = active_db_path(state);
  if (!active.ok()) return active.error();
  auto pending = state.pending_recovery.lock();
  if (!pending.ok()) return pending.error();
  std::optional<PendingRecovery> taken = std::exchange(**pending, std::nullopt);
  // A key issued for another database is dropped here: it is only ever shown for its own.
  if (!taken || taken->db_path != *active) return std::optional<SecretString>();
  // A key whose recovery file has been replaced since would be written down for nothing.
  auto current = recovery_detail::read_recovery_text(*active);
  if (!current.ok() || *current != taken->recovery_text) return std::optional<SecretString>();
  hand_out_staged_recovery(*active, taken->recovery_text);
  return std::optional<SecretString>(std::move(taken->key));
}

}  // namespace morvane::store
