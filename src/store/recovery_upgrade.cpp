// The two steps of db_unlock that may issue a recovery key: settling what an interrupted command
// staged (recovery_staging.h), and bringing an older recovery file up to version 2. Either key
// waits in `pending_recovery`, and its staged file stays on disk until recovery_take_pending has
// handed it out, so a kill before then hands it out again at the next unlock.
#include "store/log.h"
#include "store/recovery.h"
#include "store/recovery_commands.h"
#include "store/recovery_internal.h"
#include "store/recovery_staging.h"

namespace morvane::store {
namespace {

void leave_pending(DbState& state, const std::filesystem::path& db_path, IssuedKey issued) {
  auto pending = state.pending_recovery.lock();
  if (!pending.ok()) return;  // the file is in place; its key just cannot be handed out
  **pending = PendingRecovery{db_path, std::move(issued.key), std::move(issued.recovery_text)};
}

// The key that an earlier unlock of this process settled and left pending, still staged: settling
// it again would only repeat the key derivation and leave the same key.
bool settled_before(DbState& state, const std::filesystem::path& db_path) {
  auto pending = state.pending_recovery.lock();
  if (!pending.ok() || !**pending || (**pending)->db_path != db_path) return false;
  return stages_recovery_text(db_path, (**pending)->recovery_text);
}

}  // namespace

void recovery_settle_staged(DbState& state, const std::filesystem::path& db_path, const SecretString& password) {
  if (settled_before(state, db_path)) return;
  auto settled = settle_staged_recovery(db_path, password);
  if (!settled) return;
  log_write(db_path, "INFO", "recovery", "Recovery file of an interrupted change put in place, new key issued");
  leave_pending(state, db_path, std::move(*settled));
}

void recovery_upgrade(DbState& state, const std::filesystem::path& db_path, const SecretString& password) {
  // Anything that is not version 2 is rewritten without being parsed: even a damaged file would
  // leave the database without a usable recovery key otherwise.
  auto text = recovery_detail::read_recovery_text(db_path);
  if (!text.ok() || recovery_detail::is_version2_text(*text)) return;

  auto issued = stage_recovery(db_path, password);
  if (!issued.ok()) {
    log_write(db_path, "ERROR", "recovery", "Recovery upgrade failed: " + issued.error().text);
    return;
  }
  if (auto adopted = adopt_staged_recovery(db_path); !adopted.ok()) {
    drop_staged_recovery(db_path);  // the older file still works with the key the user holds
    log_write(db_path, "ERROR", "recovery", "Recovery upgrade failed: " + adopted.error().text);
    return;
  }
  log_write(db_path, "INFO", "recovery", "Recovery file upgraded to v2, new key issued");
  leave_pending(state, db_path, std::move(*issued));
}

}  // namespace morvane::store
