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

// The thirteen steps in the order they were added, each as a batch of its own, in a transaction
// of its own. A step the schema refuses (a column that exists, a table that is missing) is passed
// over. One that cannot read or write the file (a full disk, an I/O error) is rolled back whole
// and ends the list with its error: the steps before it stay applied, and the database still
// lacks what that step adds.
Result<void> run_migrations(Connection& conn);

enum class DefaultAccount {
  kInsertWhenMissing,  // count first, insert "Hauptkonto" when there is no account, move account 0 rows to 1
  kInsertAlways        // a new database: insert without counting, no updates
};
// The account statements run in one transaction, applied whole or not at all: the update of every
// row without an account never stops half-way. As with the migrations, a statement the schema
// refuses is passed over inside it, and a failure to read or write the file rolls it back and is
// returned. The indexes it adds (below, and one for the category totals) each come in a
// transaction of their own.
Result<void> ensure_default_account(Connection& conn, DefaultAccount mode);

// The partial index of the transactions without an account that kInsertWhenMissing creates.
extern const std::string_view kIndexUnassignedTx;

}  // namespace morvane::store
