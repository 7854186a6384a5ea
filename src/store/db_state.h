// db_state.h: the one shared database state and the only way command bodies reach the open
// connection. Lock order: db_path before conn and before pending_recovery; no body waits for
// db_path or pending_recovery while it holds conn. The mutexes are not re-entrant: a body that
// holds db_path passes the path on instead of letting callees lock it again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "store/db.h"
#include "store/poison_mutex.h"

namespace morvane::store {

struct PendingRecovery {
  std::filesystem::path db_path;
  std::string key;
};

// Created once by the setup hook and never replaced. An empty `conn` means the database is locked.
struct DbState {
  explicit DbState(std::filesystem::path start_db_path) : db_path(std::move(start_db_path)) {}

  PoisonMutex<std::optional<Connection>> conn;
  PoisonMutex<std::filesystem::path> db_path;
  PoisonMutex<std::optional<PendingRecovery>> pending_recovery;
};

inline constexpr const char* kLockedText = "Datenbank ist gesperrt. Bitte zuerst entsperren.";

// Holds `conn` locked and gives exclusive use of the open connection until it goes out of scope.
class ConnGuard {
 public:
  explicit ConnGuard(PoisonMutex<std::optional<Connection>>::Guard guard) : guard_(std::move(guard)) {}
  Connection& operator*() const { return **guard_; }
  Connection* operator->() const { return &**guard_; }

 private:
  PoisonMutex<std::optional<Connection>>::Guard guard_;
};

// Fails with kLockedText while locked, and with the poisoned-lock text (after one ERROR line with
// source "get_conn", unless db_path is poisoned too) when `conn` is poisoned.
Result<ConnGuard> get_conn(DbState& state);

// A copy of the active database path, or the poisoned-lock text.
Result<std::filesystem::path> active_db_path(DbState& state);

// Closes the open connection, if any, leaving the slot empty (the database is then locked).
Result<void> close_connection(DbState& state);

}  // namespace morvane::store
