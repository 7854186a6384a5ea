// schema.h: the tables every profile database holds, the migrations that bring older databases
// up to date, and the step that guarantees a default account.
#pragma once

#include <string_view>

#include "base/result.h"
#include "store/db.h"

namespace morvane::store {

// Twelve tables and seven indexes, all "IF NOT EXISTS": running it again changes nothing.
extern const std::string_view kSchemaBatch;

// Runs the batch on the database `schema` of the connection ("main", or the name it is attached as).
Result<void> run_schema_batch(Connection& conn, std::string_view schema = "main");

enum class MigrationSet {
  kAll,            // steps 1 to 13, at every unlock
  kAfterPlainCopy  // steps 1 to 6 and 9 to 12, after converting a plain database
};
// Every step runs as a batch of its own. A step the schema refuses (a column that exists) is
// passed over; one that cannot write the file (a full disk) ends the run with its error.
Result<void> run_migrations(Connection& conn, MigrationSet set);

enum class DefaultAccount {
  kInsertWhenMissing,  // count first, insert "Hauptkonto" when there is no account, move account 0 rows to 1
  kInsertAlways        // a new database: insert without counting, no updates
};
// Like the migrations, a statement the schema refuses is passed over, a failed write is the error.
Result<void> ensure_default_account(Connection& conn, DefaultAccount mode);

// The partial index of the transactions without an account that kInsertWhenMissing creates.
extern const std::string_view kIndexUnassignedTx;

}  // namespace morvane::store
