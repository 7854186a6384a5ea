// password_change.h: re-encrypting the open database under a new password.
#pragma once

#include "base/result.h"
#include "base/secret_string.h"
#include "store/db_state.h"

namespace morvane::store {

// Confirms `old_password` against the database file through a connection of its own, checks the
// new password's rules (length in characters, German messages), replaces the database file by a
// keyed copy under the new password (keyed_copy.h) and, when the database has a recovery file,
// replaces it under a newly issued key. Replies with that key, or the empty text when there is no
// recovery file (none is created); a recovery file that cannot be examined fails the change with
// the system's text before anything changes. The slot then holds a connection to the new file.
// The key is staged before the change (recovery_staging.h): a kill or a failed write never leaves
// the new password without it, and a failed write leaves the old password and the old key in force.
//
// Holds `db_path` while it confirms the old password and the connection from the copy to its end,
// never both at once.
Result<SecretString> db_change_password(DbState& state, SecretString old_password, SecretString new_password);

}  // namespace morvane::store
