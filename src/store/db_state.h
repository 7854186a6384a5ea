// db_state.h: the one shared database state and the only way command bodies reach the open
// connection. Lock order: db_path before conn and before pending_recovery; no body waits for
// db_path or pending_recovery while it holds conn. The mutexes are not re-entrant: a body that
// holds db_path passes the path on instead of letting callees lock it again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/poison_mutex.h"
#include "base/result.h"
#include "base/secret_string.h"
#include "store/db.h"

namespace morvane::store {

// A key issued at unlock that still waits to be shown. `recovery_text` is the recovery file it
// opens: once that file has been replaced the key is no use, and it is not handed out.
struct PendingRecovery {
  std::filesystem::path db_path;
  SecretString key;
  std::string recovery_text;
};

// The first profile's database file in the data folder, the one the program starts with.
inline constexpr std::string_view kFirstDbFileName = "finanz.sqlite";

// Created once by the setup hook and never replaced. An empty `conn` means the database is locked.
struct DbState {
  static constexpr const char* kStateName = "DbState";  // as the state-not-managed text names it
  explicit DbState(std::filesystem::path start_db_path) : db_path(std::move(start_db_path)) {}

  PoisonMutex<std::optional<Connection>> conn;
  PoisonMutex<std::filesystem::path> db_path;
  PoisonMutex<std::optional<PendingRecovery>> pending_recovery;
};

inline constexpr const char* kLockedText = "Datenbank ist gesperrt. Bitte zuerst entsperren.";
inline CommandError locked_error() { return CommandError{kLockedText, ErrorKind::kLocked}; }

// Holds `conn` locked and gives exclusive use of the open connection until it goes out of scope.
class ConnGuard {
 public:
  explicit ConnGuard(PoisonMutex<std::optional<Connection>>::Guard guard) : guard_(std::move(guard)) {}
  Connection& operator*() const { return **guard_; }
  Connection* operator->() const { return &**guard_; }
  // Puts another connection into the slot, or empties it (the database is then locked, and this
  // guard gives no connection any more).
  void replace(std::optional<Connection> next) { *guard_ = std::move(next); }

 private:
  PoisonMutex<std::optional<Connection>>::Guard guard_;
};

// Fails with kLockedText while locked, and with the poisoned-lock text (after one ERROR line with
// source "get_conn", unless db_path is poisoned too) when `conn` is poisoned. Ends the grace of
// the recovery keys handed out before it (recovery_staging.h).
Result<ConnGuard> get_conn(DbState& state);

// A copy of the active database path, or the poisoned-lock text.
Result<std::filesystem::path> active_db_path(DbState& state);

// Closes the open connection, if any, leaving the slot empty (the database is then locked).
Result<void> close_connection(DbState& state);

}  // namespace morvane::store
