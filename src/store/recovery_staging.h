// recovery_staging.h: how a database and its recovery file stay a pair whatever moment the
// process is killed at. Read this before changing any command that gives a database a password.
//
// The promise: after any end of db_setup, db_migrate, db_change_password, db_recover,
// db_regenerate_recovery, backup_restore, profiles_create or the format upgrade at unlock, a kill
// included, exactly one password opens the database, and a recovery key that the user holds, or
// that recovery_take_pending will still hand out, opens a recovery file holding that password.
//
// Each of those commands issues its new key in four steps around the change itself:
//
//   1. stage   "<stem>.recovery.staged" is written durably: the new recovery file's text, and the
//              new key sealed under the new password (Argon2id, then XSalsa20-Poly1305). Nothing
//              else has changed yet; a kill here leaves the old pair.
//   2. change  the database takes the new password in one atomic step: SQLCipher's rekey (one
//              journaled transaction), or a finished file renamed over the old one (setup,
//              migration, restore, a new profile). Afterwards exactly one of the old and the new
//              password opens it.
//   3. adopt   the staged text replaces "<stem>.recovery" (temporary file, sync, rename).
//   4. finish  the staged file is removed, and the command replies with the key.
//
// A kill between 2 and 4 leaves the new password with the staged file beside it. The next
// db_unlock settles it with the password that has just opened the database (settle_staged_recovery):
// when that password unseals the staged key, the change took effect, so the staged text is
// adopted (again, if need be) and the key is left pending for recovery_take_pending, since the
// reply may never have reached the user; when it does not, the change never happened and the
// staged file is removed. A key left pending that way keeps its staged file until
// recovery_take_pending has handed it out, so a kill before that hands it out at the next unlock.
//
// A command that fails after step 2 keeps the staged file (the next unlock hands its key out); one
// that fails before, or whose old recovery file still matches, removes it. A kill in the last
// instant, after step 4 and before the reply line is written, is the one gap no file can close;
// the password the user has just typed still opens the database then, and db_regenerate_recovery
// issues a new key.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/secret_string.h"

namespace morvane::store {

std::filesystem::path staged_recovery_path_for(const std::filesystem::path& db_path);

// A newly issued key with the recovery file's text that it opens.
struct IssuedKey {
  SecretString key;
  std::string recovery_text;
};

// Step 1: draws a new recovery key and stages it for `db_path` under `password`. The error is
// "rng_failed: ..." or the file's; nothing else is touched.
Result<IssuedKey> stage_recovery(const std::filesystem::path& db_path, const SecretString& password);

// Step 3: the staged text becomes the recovery file; the staged file stays.
Result<void> adopt_staged_recovery(const std::filesystem::path& db_path);

// Step 4, and the way back when the change did not happen: the staged file goes.
void drop_staged_recovery(const std::filesystem::path& db_path);

// Removes the staged file only when it still stages `recovery_text` (a later command may have
// staged another one since).
void drop_staged_recovery_if(const std::filesystem::path& db_path, const std::string& recovery_text);

// At unlock, with the password that has just opened the database: the staged key when the staged
// change took effect (its text is then the recovery file), nothing otherwise (the staged file is
// then gone). A staged file that cannot be read, or a recovery file that cannot be written, stays
// for the next unlock.
std::optional<IssuedKey> settle_staged_recovery(const std::filesystem::path& db_path, const SecretString& password);

}  // namespace morvane::store
