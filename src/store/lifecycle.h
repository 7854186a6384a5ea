// lifecycle.h: the commands that take the active profile's database through its life: report its
// state, create it, encrypt a plain one, unlock, lock and delete it.
//
// They work on DbState directly instead of through get_conn: each takes `db_path` first and holds
// it to the end, opens its own connection, and takes `conn` only for the final step that fills or
// empties the slot (db_lock takes `conn` alone; db_reset takes `conn`, releases it, then
// `db_path`). On every failure a newly opened connection is closed and the slot keeps what it held.
#pragma once

#include <string>

#include "base/result.h"
#include "base/secret_string.h"
#include "store/db_state.h"

namespace morvane::store {

inline constexpr const char* kWrongPasswordText = "Falsches Passwort.";

// "needs_setup" (no file), "needs_migration" (a plain database, locked), "locked" (does not read
// without a key), or "unlocked" (the file exists and the slot holds a connection).
Result<std::string> db_status(DbState& state);

// Opens the database with `password`, checks its integrity, takes the day's automatic backup,
// brings the schema up to date and stores the connection. Settles what an interrupted command
// staged for the recovery file (recovery_staging.h) and upgrades an older recovery file; a key
// either issues waits for recovery_take_pending. Fails with "Falsches Passwort." when the
// password does not open the file and "db_integrity_failed" when the check does not answer "ok";
// otherwise only the schema batch, and a poisoned lock, can fail it. A backup, migration or
// default-account update that the disk has no room for leaves the file as it was, writes one ERROR
// line and is tried again at the next unlock (schema_upkeep.h).
Result<bool> db_unlock(DbState& state, SecretString password);

// Creates (or opens) the database file keyed with `password`, with the schema and the default
// account; replies with the new recovery key. A new file is made under a temporary name and
// renamed into place whole; the key is staged as recovery_staging.h describes.
Result<SecretString> db_setup(DbState& state, SecretString password);

// Encrypts a plain database with `password` in place: a keyed copy (keyed_copy.h), brought up to
// date by the migrations and the default account, is renamed over it, so a failure leaves the
// plain file as it was. Replies with the new recovery key, staged as recovery_staging.h
// describes. Fails with "db_already_encrypted" when the file does not read without a key, and
// with "migration_failed" when the copy does not read back under the password. A migration or
// default-account update that does not fit waits for the first unlock, as there.
Result<SecretString> db_migrate(DbState& state, SecretString password);

Result<bool> db_lock(DbState& state);

// Locks and deletes the database file; its recovery file, backups, log and the profile list stay.
Result<bool> db_reset(DbState& state);

}  // namespace morvane::store
