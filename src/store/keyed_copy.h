// keyed_copy.h: how a database takes another password: every table is copied into a new file
// keyed with that password, the copy is checked through a connection of its own, and only then
// renamed over the old file. SQLCipher's in-place rekey is not used: when one of its page writes
// fails it rolls back and still answers ok, and the connection goes on writing pages under the
// new key into a file the old key reads, which leaves the data to neither password after the
// next write.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "base/secret_string.h"
#include "store/db.h"

namespace morvane::store {

// Copies the main database of `source` (a keyed connection, or a plain one) into the new file
// `target` keyed with `password`, in one transaction whose commit syncs it. Then opens the copy
// under `password` and checks it: every page reads back ("PRAGMA quick_check") and each table
// holds as many rows as it does in the source. Returns that connection, on which a caller may
// finish the copy before it takes the database's name.
//
// The error is the engine's text for a failed copy or read, or "database disk image is
// malformed" for a copy that does not read back whole; `target` and its journal are then gone.
// A password holding U+0000 is refused before anything is written.
Result<Connection> write_keyed_copy(Connection& source, const std::filesystem::path& target,
                                    const SecretString& password);

// write_keyed_copy into new_database_path_for(db_path), closed and renamed over `db_path`: on
// success the file holds the copy under `password`; on failure it is untouched and the copy gone.
// Connections that `db_path` had open still see the old file, which no longer has a name: the
// caller replaces them.
Result<void> replace_with_keyed_copy(Connection& source, const std::filesystem::path& db_path,
                                     const SecretString& password);

// The connection for the slot once `db_path` holds the copy. None when it cannot be opened: the
// change is done all the same, the slot is to be emptied (the database is then locked), and an
// ERROR line with `source` says why.
std::optional<Connection> open_replaced(const std::filesystem::path& db_path, const SecretString& password,
                                        std::string_view source);

}  // namespace morvane::store
