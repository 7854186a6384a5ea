// password_change.h: re-encrypting the open database under a new password.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "store/db.h"
#include "store/db_state.h"

namespace morvane::store {

// "PRAGMA rekey = '<password>';" run as a batch: the engine rewrites every page under the new
// password. Like key_connection, a password holding U+0000 is refused before the statement exists.
Result<void> rekey_connection(Connection& conn, std::string_view password);

// Confirms `old_password` against the database file through a connection of its own, checks the
// new password's rules (length in characters, German messages), re-encrypts the open database and,
// when the database has a recovery file, replaces it under a newly issued key. Replies with that
// key, or the empty text when there is no recovery file (none is created).
//
// Holds `db_path` while it confirms the old password and the connection from the rekey to its end,
// never both at once.
Result<std::string> db_change_password(DbState& state, std::string old_password, std::string new_password);

}  // namespace morvane::store
