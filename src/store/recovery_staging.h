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
//              new key sealed under the new password (Argon2id, then XSalsa20-Poly1305). Then the
//              recovery file's temporary file "<stem>.recovery.tmp" is written with that text and
//              synced, so that putting it in place later writes nothing. Nothing else has changed
//              yet; a kill or a failure here leaves the old pair.
//   2. change  the database takes the new password in one atomic step: a finished file, made and
//              read back under the new password, is renamed over the old one. For a password change, a
//              recovery and a migration that file is a keyed copy of the database (keyed_copy.h);
//              setup, restore and a new profile build theirs beside it. Afterwards exactly one of
//              the old and the new password opens it.
//   3. adopt   the prepared temporary file is renamed over "<stem>.recovery" (written anew from the
//              staged text when it is not there any more).
//   4. hand out the command replies with the key. The staged file stays until the front end is
//              seen going on past the reply: a later command reaching the open connection
//              (get_conn), or kHandOutGrace, whichever comes first.
//
// A kill between 2 and the end of that grace leaves the new password with the staged file beside
// it. The next db_unlock settles it with the password that has just opened the database
// (settle_staged_recovery): when that password unseals the staged key, the change took effect,
// so the staged text is adopted (again, if need be) and the key is left pending for
// recovery_take_pending, since the reply may never have reached the user; when it does not, the
// change never happened and the staged file is removed. A key handed out by
// recovery_take_pending keeps its staged file in the same way, so a kill before the key has been
// seen hands it out again at the next unlock. Within one process a key is never handed out
// twice: an unlock that finds the staged file of a key this process has handed out removes it.
//
// Once a key is left pending that way, later unlocks in the same process find it there and do
// not settle its staged file again: the key derivation is paid once per key and process.
//
// A command that fails after step 2 keeps the staged file (the next unlock hands its key out);
// one that fails before, or whose old recovery file still matches, removes it at once, and the
// prepared temporary file with it. Step 3 only renames: a full disk cannot fail it after the
// database has changed.
#pragma once

#include <chrono>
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

// Step 1: draws a new recovery key, stages it for `db_path` under `password` and prepares the
// recovery file's temporary file. The error is "rng_failed: ..." or the file's; nothing is left
// of either file then, and nothing else is touched.
Result<IssuedKey> stage_recovery(const std::filesystem::path& db_path, const SecretString& password);

// Step 3: the staged text becomes the recovery file; the staged file stays.
Result<void> adopt_staged_recovery(const std::filesystem::path& db_path);

// Whether the staged file of `db_path` stages exactly `recovery_text` (a key left pending at
// unlock still waits for recovery_take_pending).
bool stages_recovery_text(const std::filesystem::path& db_path, const std::string& recovery_text);

// How long a staged file outlives the hand-out of its key at most: time for the reply to reach
// the window and the user to see it.
inline constexpr std::chrono::seconds kHandOutGrace{10};

// Step 4: the key of `recovery_text` is being handed out. Its staged file is removed when the
// grace ends (by end_hand_out_grace, or on a thread of its own once kHandOutGrace has passed), if
// it still stages that text then: a later command may have staged another one since.
void hand_out_staged_recovery(const std::filesystem::path& db_path, const std::string& recovery_text);

// Ends the grace of every key handed out so far: the front end has gone on past their replies.
// Cheap when there is none; called by get_conn.
void end_hand_out_grace();

// The way back when the change did not happen: the staged file goes now, the prepared one too.
void drop_staged_recovery(const std::filesystem::path& db_path);

// At unlock, with the password that has just opened the database: the staged key when the staged
// change took effect (its text is then the recovery file), nothing otherwise (the staged file is
// then gone, and so it is when this process has handed its key out already). A staged file that
// cannot be read, or a recovery file that cannot be written, stays for the next unlock.
std::optional<IssuedKey> settle_staged_recovery(const std::filesystem::path& db_path, const SecretString& password);

}  // namespace morvane::store
