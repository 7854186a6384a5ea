// cipher.h: a profile database under its password. open_keyed is the one way to open an
// encrypted file: open, key, probe (the first read, where a wrong key shows), then the page cache.
// Passwords reach the engine only inside the key statement and the attach statement of a keyed
// copy (keyed_copy.h), which quote them as SQL literals (they cannot take parameters); those
// statements are wiped once run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/secret_string.h"
#include "store/db.h"

namespace morvane::store {

// The probe that tells whether a keyed (or unkeyed) connection can read its file.
inline constexpr std::string_view kProbeSql = "SELECT count(*) FROM sqlite_master;";

inline constexpr const char* kPasswordNulText = "Das Passwort enthält ein unzulässiges Zeichen.";

// The least page cache a keyed connection gets (64 MiB). A larger database gets room for its
// whole file and a quarter more (open_keyed), up to a quarter of the machine's memory, so that
// the unlock's integrity check decrypts every page once and later statements find them cached.
inline constexpr int kCacheKiB = 65536;

// A copy of the text with every single quote doubled; no quotes are added around it. Used only
// for the key and attach statements, which cannot take parameters.
std::string quote_sql_literal(std::string_view text);

// "PRAGMA key = '<password>';" run as a batch. A password holding U+0000 is refused before any
// statement is built, since the engine's error would echo part of it.
Result<void> key_connection(Connection& conn, std::string_view password);

// Opens `path`, keys it with `password` and runs the probe. Fails with the open's or the key's
// error, or with kind kWrongKey (the engine's text) when the probe does not read: a wrong
// password, or a file that is no database. Then sizes the page cache from the file (kCacheKiB),
// checked: the setting needs the key, and before it fails with "file is not a database".
Result<Connection> open_keyed(const std::filesystem::path& path, const SecretString& password,
                              OpenMode mode = OpenMode::kReadWriteCreate);

// The error a caller reports for a failed open_keyed: its own text when the key does not open
// the file (kind kWrongKey either way), any other failure unchanged.
inline CommandError when_wrong_key(const CommandError& error, const char* text) {
  return error.kind == ErrorKind::kWrongKey ? CommandError{text, ErrorKind::kWrongKey} : error;
}

// The probe on an unkeyed connection: true when the file reads without a key (a plain database).
bool reads_without_key(const std::filesystem::path& path);

Result<int64_t> count_tx(Connection& conn);
Result<int64_t> count_accounts(Connection& conn);

}  // namespace morvane::store
