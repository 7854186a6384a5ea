#include "store/schema_upkeep.h"

#include <string>
#include <utility>

#include "store/cipher.h"
#include "store/log.h"
#include "store/schema.h"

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
  // Every command reads the tables and the columns these add: a database they could not be
  // written into is not let in. Closing the connection leaves a rollback it still owes to the
  // journal, which the next opening plays back. The tables come first: a file of the first version
  // holds only the transactions, and the migrations pass over a table that is not there.
  if (auto schema = run_schema_batch(conn); !schema.ok()) return schema.error();
  if (auto migrated = run_migrations(conn); !migrated.ok()) {
    log_write(target.db_path, "ERROR", target.source, "Migration failed: " + migrated.error().text);
    return migrated.error();
  }
  auto accounts = ensure_default_account(conn, DefaultAccount::kInsertWhenMissing);
  if (accounts.ok()) return conn;
  if (target.accounts == AccountUpkeep::kRequired) {
    log_write(target.db_path, "ERROR", target.source, "Default account update failed: " + accounts.error().text);
    return accounts.error();
  }
  log_write(target.db_path, "ERROR", target.source,
            "Default account update deferred to the next unlock: " + accounts.error().text);
  if (reads_cleanly(conn)) return conn;
  {
    Connection unreadable = std::move(conn);  // closed before the file is opened again
  }
  return open_keyed(target.file, target.password);
}

}  // namespace morvane::store
