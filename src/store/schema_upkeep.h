// schema_upkeep.h: bringing a database that has just been opened up to date (the migrations and
// the default account, schema.h). Each step is applied whole or not at all. A migration that
// cannot write the file (a full disk, an I/O error) fails the upkeep: the commands read the columns
// it adds. The default account changes no shape and never keeps the user out: when it cannot be
// written it leaves the database as it was, writes one ERROR line, and runs again at the next
// unlock. Included only from inside src/store/.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "base/secret_string.h"
#include "store/db.h"
#include "store/schema.h"

namespace morvane::store {

struct UpkeepTarget {
  const std::filesystem::path& file;     // the file the connection has open
  const std::filesystem::path& db_path;  // the active database, beside which the log lies
  const SecretString& password;          // opens `file`
  std::string_view source;               // the command, as the log lines name it
  MigrationSet migrations;
};

// Runs the migrations, then the default-account step, on `conn`, and returns the connection to go
// on with. A migration that could not be written fails it with the engine's error (one ERROR line);
// `conn` is closed, and a journal its rollback left is played back at the next opening. After a
// default-account step that failed, the connection must be outside any transaction and read its
// file before anything else runs on it: a rollback that could not be written leaves it unable to,
// with the journal still beside the file. It is then closed and `file` opened again, which plays
// the journal back, so the file is exactly as it was before the step; when that new connection
// cannot be opened (the journal then stays for the next attempt), the upkeep fails with the
// opening's error (kind kWrongKey when the file did not read).
Result<Connection> bring_up_to_date(Connection conn, const UpkeepTarget& target);

}  // namespace morvane::store
