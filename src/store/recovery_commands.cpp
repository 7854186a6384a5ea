#include "store/recovery_commands.h"

#include "store/cipher.h"
#include "store/password_rules.h"
#include "store/recovery.h"

namespace morvane::store {
namespace fs = std::filesystem;

namespace {

// The connection the recovered password opens, rekeyed to the new password.
Result<Connection> open_and_rekey(const fs::path& db_path, const SecretString& old_password,
                                  const SecretString& new_password) {
  // Opening creates a missing file; an empty new database is no recovery of the old one.
  std::error_code ec;
  if (!fs::exists(db_path, ec)) return CommandError{"no_db"};
  auto conn = open_keyed(db_path, old_password);
  if (!conn.ok()) return when_wrong_key(conn.error(), "recovery_decrypt_failed");
  if (auto rekeyed = rekey_connection(*conn, new_password); !rekeyed.ok()) return rekeyed.error();
  return conn;
}

// The new key, or the error of issuing it; the file is written under the new password.
Result<SecretString> issue_recovery_key(const fs::path& db_path, const SecretString& password) {
  auto key = recovery_key_generate();
  if (!key.ok()) return key.error();
  if (auto written = recovery_write(db_path, *key, password); !written.ok()) return written.error();
  return key;
}

}  // namespace

Result<SecretString> db_recover(DbState& state, SecretString recovery_key, SecretString new_password) {
  if (auto rules = check_password_rules(new_password.view()); !rules.ok()) return rules.error();

  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  const fs::path& db_path = **path;

  auto old_password = recovery_read(db_path, recovery_key);
  if (!old_password.ok()) return old_password.error();

  auto conn = open_and_rekey(db_path, *old_password, new_password);
  if (!conn.ok()) return conn.error();

  // From here the file is under the new password, and only this connection still fits it.
  auto key = issue_recovery_key(db_path, new_password);
  auto slot = state.conn.lock();
  if (!slot.ok()) {
    if (!key.ok()) return key.error();
    return slot.error();  // the key nobody can be shown is wiped with `key`
  }
  **slot = std::move(*conn);  // closes the connection that was there
  return key;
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
  return issue_recovery_key(db_path, password);
}

Result<std::optional<SecretString>> recovery_take_pending(DbState& state) {
  auto active = active_db_path(state);
  if (!active.ok()) return active.error();
  auto pending = state.pending_recovery.lock();
  if (!pending.ok()) return pending.error();
  std::optional<PendingRecovery> taken = std::exchange(**pending, std::nullopt);
  // A key issued for another database is dropped here: it is only ever shown for its own.
  if (!taken || taken->db_path != *active) return std::optional<SecretString>();
  return std::optional<SecretString>(std::move(taken->key));
}

}  // namespace morvane::store
