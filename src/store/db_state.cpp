#include "store/db_state.h"

#include "store/log.h"
#include "store/recovery_staging.h"

namespace morvane::store {

Result<ConnGuard> get_conn(DbState& state) {
  // A command on the open connection shows the front end has gone on past a reply that handed
  // out a recovery key: that key has been seen (recovery_staging.h).
  end_hand_out_grace();
  auto conn = state.conn.lock();
  if (!conn.ok()) {
    // `conn` is already released here; only then may db_path be taken, to find the log.
    auto path = state.db_path.lock();
    if (path.ok()) log_write(**path, "ERROR", "get_conn", kPoisonedLockText);
    return conn.error();
  }
  if (!(**conn).has_value()) return locked_error();
  return ConnGuard(std::move(*conn));
}

Result<std::filesystem::path> active_db_path(DbState& state) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  return **path;
}

Result<void> close_connection(DbState& state) {
  auto conn = state.conn.lock();
  if (!conn.ok()) return conn.error();
  (**conn).reset();
  return success();
}

}  // namespace morvane::store
