#include "store/schema_upkeep.h"

#include <optional>
#include <string>
#include <utility>

#include "store/cipher.h"
#include "store/log.h"

namespace morvane::store {
namespace {

// A connection whose last rollback went through: no transaction is open, and a read reaches the
// file. A pager that could not roll back answers every read with an error until it has played the
// journal back, and it tries that on this read.
bool reads_cleanly(Connection& conn) {
  if (conn.in_transaction()) (void)conn.execute_batch("ROLLBACK");
  return !conn.in_transaction() && conn.execute_batch(kProbeSql).ok();
}

}  // namespace

Result<Connection> bring_up_to_date(Connection conn, const UpkeepTarget& target) {
  std::optional<Connection> current(std::move(conn));
  // Runs one step; on its failure, one log line, and a connection that reads for the next one.
  auto step = [&](std::string_view what, auto&& run) -> Result<void> {
    auto ran = run(*current);
    if (ran.ok()) return success();
    log_write(target.db_path, "ERROR", target.source,
              std::string(what) + " deferred to the next unlock: " + ran.error().text);
    if (reads_cleanly(*current)) return success();
    current.reset();  // closed before the file is opened again
    auto reopened = open_keyed(target.file, target.password);
    if (!reopened.ok()) return reopened.error();
    current.emplace(std::move(*reopened));
    return success();
  };
  if (auto migrated = step("Migration", [&](Connection& c) { return run_migrations(c, target.migrations); });
      !migrated.ok()) {
    return migrated.error();
  }
  if (auto accounts = step("Default account update",
                           [](Connection& c) { return ensure_default_account(c, DefaultAccount::kInsertWhenMissing); });
      !accounts.ok()) {
    return accounts.error();
  }
  return std::move(*current);
}

}  // namespace morvane::store
