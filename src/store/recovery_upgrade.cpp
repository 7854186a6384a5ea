#include "store/log.h"
#include "store/recovery.h"
#include "store/recovery_commands.h"
#include "store/recovery_internal.h"

namespace morvane::store {

void recovery_upgrade(DbState& state, const std::filesystem::path& db_path, const SecretString& password) {
  // Anything that is not version 2 is rewritten without being parsed: even a damaged file would
  // leave the database without a usable recovery key otherwise.
  auto text = recovery_detail::read_recovery_text(db_path);
  if (!text.ok() || recovery_detail::is_version2_text(*text)) return;

  auto key = recovery_key_generate();
  if (!key.ok()) {
    log_write(db_path, "ERROR", "recovery", "Recovery upgrade failed: " + key.error().text);
    return;
  }
  if (auto written = recovery_write(db_path, *key, password); !written.ok()) {
    log_write(db_path, "ERROR", "recovery", "Recovery upgrade failed: " + written.error().text);
    return;
  }
  log_write(db_path, "INFO", "recovery", "Recovery file upgraded to v2, new key issued");

  auto pending = state.pending_recovery.lock();
  if (!pending.ok()) return;  // the file is upgraded; its key just cannot be handed out
  **pending = PendingRecovery{db_path, std::move(*key)};
}

}  // namespace morvane::store
