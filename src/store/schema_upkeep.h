// schema_upkeep.h: bringing a database that has just been opened up to date: the tables of the
// schema batch, the migrations and the default account (schema.h), so that every command reads
// it. Each step is applied whole or not at all. The tables and the migrations change the shape
// the commands read: when they cannot be written (a full disk, an I/O error) the upkeep fails.
// The default account changes no shape; where the user must not be kept out by it, it leaves the
// database as it was when it cannot be written, writes one ERROR line, and runs again at the next
// unlock. Included only from inside src/store/.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "base/secret_string.h"
#include "store/db.h"

namespace morvane::store {

// What becomes of a default account, or a move of rows onto it, that cannot be written.
enum class AccountUpkeep {
  kMayWait,   // an unlock: the user is let in, and the next unlock writes it
  kRequired,  // a conversion: it fails, while the plain file it copies is still there to try again
};

struct UpkeepTarget {
  const std::filesystem::path& file;     // the file the connection has open
  const std::filesystem::path& db_path;  // the active database, beside which the log lies
  const SecretString& password;          // opens `file`
  std::string_view source;               // the command, as the log lines name it
  AccountUpkeep accounts;
};

// Runs the schema batch, the migrations, then the default-account step, on `conn`, and returns
// the connection to go on with. A schema batch that could not be written fails it with the
// engine's error; so does a migration, with one ERROR line; so does the default-account step under
// kRequired, with one ERROR line. `conn` is then closed, and a journal its rollback left is played
// back at the next opening.
//
// Under kMayWait, after a default-account step that failed, the connection must be outside any
// transaction and read its file before anything else runs on it: a rollback that could not be
// written leaves it unable to, with the journal still beside the file. It is then closed and
// `file` opened again, which plays the journal back, so the file is exactly as it was before the
// step; when that new connection cannot be opened (the journal then stays for the next attempt),
// the upkeep fails with the opening's error (kind kWrongKey when the file did not read).
Result<Connection> bring_up_to_date(Connection conn, const UpkeepTarget& target);

}  // namespace morvane::store
