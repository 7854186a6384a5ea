// recovery_commands.h: the commands that use and hand out recovery keys, and the step of unlocking
// that brings a recovery file of the older format up to version 2.
//
// Every key goes to the front end in the reply of the command that issued it, except the one that
// recovery_upgrade issues during db_unlock: that key waits in `pending_recovery` until
// recovery_take_pending fetches it, once, while its database is the active one.
//
// Every key is issued through the staged recovery file of recovery_staging.h, so a kill at any
// moment leaves a key that the user holds or that recovery_take_pending still hands out.
//
// Locks: db_recover holds `db_path` throughout and `conn` inside it from the upkeep on; db_regenerate_recovery
// holds `db_path` alone; recovery_take_pending holds `db_path`, then `pending_recovery`, never both;
// recovery_upgrade takes `pending_recovery` while its caller holds `db_path`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/secret_string.h"
#include "store/db_state.h"

namespace morvane::store {

// Replaces a forgotten password: the recovery key decrypts the stored one, the database is
// brought up to date under it as an unlock brings it (schema_upkeep.h), the file is replaced by a
// keyed copy under `new_password` (keyed_copy.h), a new key is issued and a connection to the new
// file is left in the slot (the database is unlocked, in the shape every command reads). Replies
// with the new key. The slot is held from the upkeep on, so nothing written through an open
// connection is lost; a failed write, of the upkeep included, leaves the old password and the old
// key in force.
//
// Once the file has been replaced the slot holds the new connection even when putting the
// recovery file in place fails: an older connection no longer matches the file. The error is
// still the reply, and the next unlock hands the staged key out. Fails with "no_db" when the
// database file does not exist.
Result<SecretString> db_recover(DbState& state, SecretString recovery_key, SecretString new_password);

// Issues a new key for a known password; creates the recovery file when there is none. Works
// locked or unlocked and leaves the slot alone. "pw_wrong" when the password does not open the file.
Result<SecretString> db_regenerate_recovery(DbState& state, SecretString password);

// The pending key, once, when it was issued for the active database and still opens its recovery
// file; null otherwise. The slot is emptied either way; a key handed out takes its staged file along.
Result<std::optional<SecretString>> recovery_take_pending(DbState& state);

// Rewrites a recovery file that is not in version 2 format under a new key and leaves the key
// pending. Called by db_unlock while it holds `db_path` (hence the path is passed in), with the
// password that has just opened the database. Never fails: a missing or unreadable file is left
// alone, a failed write is logged.
void recovery_upgrade(DbState& state, const std::filesystem::path& db_path, const SecretString& password);

// Settles a staged recovery file that an interrupted command left (settle_staged_recovery) and
// leaves its key pending. Called by db_unlock, before recovery_upgrade, in the same way.
void recovery_settle_staged(DbState& state, const std::filesystem::path& db_path, const SecretString& password);

}  // namespace morvane::store
