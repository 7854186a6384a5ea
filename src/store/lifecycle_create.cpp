// db_setup and db_migrate: the two ways a database comes to be encrypted. Both check the password
// rules before they touch a lock or a file, and both hand out a new recovery key.
#include <sodium.h>

#include <filesystem>

#include "store/cipher.h"
#include "store/error_text.h"
#include "store/lifecycle.h"
#include "store/password_rules.h"
#include "store/recovery.h"
#include "store/schema.h"

namespace morvane::store {
namespace fs = std::filesystem;

namespace {

// Issues a recovery key for the database, writes its file, and only then fills the slot.
Result<SecretString> issue_key_and_store(DbState& state, const fs::path& db_path, const SecretString& password,
                                         Connection conn) {
  auto key = recovery_key_generate();
  if (!key.ok()) return key.error();
  if (auto written = recovery_write(db_path, *key, password); !written.ok()) return written.error();
  auto slot = state.conn.lock();
  if (!slot.ok()) return slot.error();
  **slot = std::move(conn);
  return std::move(*key);
}

// SQLCipher copies the plain database into `tmp`, keyed with the password. The statement holds
// the password, so it is wiped once run. The plain connection is closed on return, before the
// caller replaces its file.
Result<void> export_encrypted(const fs::path& db_path, const std::string& tmp, const SecretString& password) {
  auto plain = Connection::open(db_path);
  if (!plain.ok()) return plain.error();
  if (!plain->execute_batch(kProbeSql).ok()) return CommandError{"db_already_encrypted"};
  if (password.view().find('\0') != std::string_view::npos) return CommandError{kPasswordNulText};
  // A copy left by an earlier failed attempt would be attached as it is, with its own key and
  // its half-copied tables; start from nothing.
  std::error_code ec;
  if (!fs::remove(tmp, ec) && ec) return io_error(ec);
  std::string batch = "ATTACH DATABASE '" + quote_sql_literal(tmp) + "' AS encrypted KEY '" +
                      quote_sql_literal(password.view()) +
                      "';\n         SELECT sqlcipher_export('encrypted');\n         DETACH DATABASE encrypted;";
  auto result = plain->execute_batch(batch);
  sodium_memzero(batch.data(), batch.size());
  return result;
}

}  // namespace

Result<SecretString> db_setup(DbState& state, SecretString password) {
  if (auto rules = check_password_rules(password.view()); !rules.ok()) return rules.error();
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  const fs::path& db_path = **path;

  auto conn = open_keyed(db_path, password);
  if (!conn.ok()) return conn.error();
  if (auto schema = run_schema_batch(*conn); !schema.ok()) return schema.error();
  ensure_default_account(*conn, DefaultAccount::kInsertAlways);
  return issue_key_and_store(state, db_path, password, std::move(*conn));
}

Result<SecretString> db_migrate(DbState& state, SecretString password) {
  if (auto rules = check_password_rules(password.view()); !rules.ok()) return rules.error();
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  const fs::path& db_path = **path;

  std::string tmp = path_text(db_path) + ".tmp";
  if (auto exported = export_encrypted(db_path, tmp, password); !exported.ok()) return exported.error();
  std::error_code ec;
  fs::rename(tmp, db_path, ec);
  if (ec) return io_error(ec);

  auto conn = open_keyed(db_path, password);
  if (!conn.ok()) {
    return conn.error().kind == ErrorKind::kWrongKey ? migration_failed_text(conn.error()) : conn.error();
  }
  run_migrations(*conn, MigrationSet::kAfterPlainCopy);
  ensure_default_account(*conn, DefaultAccount::kInsertWhenMissing);
  return issue_key_and_store(state, db_path, password, std::move(*conn));
}

}  // namespace morvane::store
