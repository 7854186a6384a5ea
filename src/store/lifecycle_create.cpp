// db_setup and db_migrate: the two ways a database comes to be encrypted. Both check the password
// rules before they touch a lock or a file, and both hand out a new recovery key. The encrypted
// file comes into place in one rename, with its key staged beforehand (recovery_staging.h): a
// kill leaves no database, or the old plain one, or the finished one with its key still to come.
#include <filesystem>

#include "base/file.h"
#include "store/backups_internal.h"
#include "store/cipher.h"
#include "store/error_text.h"
#include "store/keyed_copy.h"
#include "store/lifecycle.h"
#include "store/password_rules.h"
#include "store/recovery_staging.h"
#include "store/schema.h"
#include "store/schema_upkeep.h"

namespace morvane::store {
namespace fs = std::filesystem;

namespace {

// Puts the staged key in place and only then fills the slot. A failure to put it in place keeps
// the staged file, which the next unlock settles.
Result<SecretString> adopt_and_store(DbState& state, const fs::path& db_path, IssuedKey issued, Connection conn) {
  if (auto adopted = adopt_staged_recovery(db_path); !adopted.ok()) return adopted.error();
  auto slot = state.conn.lock();
  if (!slot.ok()) return slot.error();
  **slot = std::move(conn);
  hand_out_staged_recovery(db_path, issued.recovery_text);
  return std::move(issued.key);
}

// A new database at `path` keyed with the password, with the schema and the default account. The
// connection is closed on return: it was opened under the temporary name.
Result<void> build_new_database(const fs::path& path, const SecretString& password) {
  auto conn = open_keyed(path, password);
  if (!conn.ok()) return conn.error();
  if (auto schema = run_schema_batch(*conn); !schema.ok()) return schema.error();
  return ensure_default_account(*conn, DefaultAccount::kInsertAlways);
}

// The plain database copied into `building` under the password (keyed_copy.h) and brought up to
// date there as an unlock brings an older database, so that it takes the database's name in the
// shape every command reads, its rows on the default account. Both connections are closed on
// return, before the caller replaces the plain file. A copy that does not read back under the
// password is "migration_failed".
Result<void> encrypt_into(const fs::path& db_path, const fs::path& building, const SecretString& password) {
  auto plain = Connection::open(db_path);
  if (!plain.ok()) return plain.error();
  if (!plain->execute_batch(kProbeSql).ok()) return CommandError{"db_already_encrypted"};
  auto copy = write_keyed_copy(*plain, building, password);
  if (!copy.ok()) return copy.error().kind == ErrorKind::kWrongKey ? migration_failed_text(copy.error()) : copy.error();
  // Nothing is left for a later unlock: whatever the disk has no room for fails the conversion,
  // which leaves the plain database as it was, to be converted again.
  auto finished = bring_up_to_date(std::move(*copy), {.file = building,
                                                      .db_path = db_path,
                                                      .password = password,
                                                      .source = "db_migrate",
                                                      .accounts = AccountUpkeep::kRequired});
  if (!finished.ok()) return finished.error();
  return success();
}

}  // namespace

Result<SecretString> db_setup(DbState& state, SecretString password) {
  if (auto rules = check_password_rules(password.view()); !rules.ok()) return rules.error();
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  const fs::path& db_path = **path;

  std::error_code ec;
  if (fs::exists(fs::symlink_status(db_path, ec))) {
    // A file that is there already is set up where it lies, as it always was.
    auto conn = open_keyed(db_path, password);
    if (!conn.ok()) return conn.error();
    if (auto schema = run_schema_batch(*conn); !schema.ok()) return schema.error();
    if (auto account = ensure_default_account(*conn, DefaultAccount::kInsertAlways); !account.ok()) {
      return account.error();
    }
    auto issued = stage_recovery(db_path, password);
    if (!issued.ok()) return issued.error();
    return adopt_and_store(state, db_path, std::move(*issued), std::move(*conn));
  }

  // A new file is made under its temporary name and renamed into place once it is whole, so a
  // kill never leaves a half-made database that would read as a plain one.
  auto issued = stage_recovery(db_path, password);
  if (!issued.ok()) return issued.error();
  const fs::path building = new_database_path_for(db_path);
  remove_new_database(db_path);
  auto built = build_new_database(building, password);
  if (built.ok()) built = rename_durably(building, db_path);
  if (!built.ok()) {
    remove_new_database(db_path);
    drop_staged_recovery(db_path);
    return built.error();
  }
  auto conn = open_keyed(db_path, password);
  if (!conn.ok()) return conn.error();
  return adopt_and_store(state, db_path, std::move(*issued), std::move(*conn));
}

Result<SecretString> db_migrate(DbState& state, SecretString password) {
  if (auto rules = check_password_rules(password.view()); !rules.ok()) return rules.error();
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  const fs::path& db_path = **path;

  const fs::path building = new_database_path_for(db_path);
  if (auto encrypted = encrypt_into(db_path, building, password); !encrypted.ok()) {
    remove_new_database(db_path);
    return encrypted.error();
  }
  auto issued = stage_recovery(db_path, password);
  if (!issued.ok()) {
    remove_new_database(db_path);
    return issued.error();
  }
  if (auto renamed = rename_durably(building, db_path); !renamed.ok()) {
    remove_new_database(db_path);
    drop_staged_recovery(db_path);
    return renamed.error();
  }

  auto conn = open_keyed(db_path, password);
  if (!conn.ok()) {
    return conn.error().kind == ErrorKind::kWrongKey ? migration_failed_text(conn.error()) : conn.error();
  }
  return adopt_and_store(state, db_path, std::move(*issued), std::move(*conn));
}

}  // namespace morvane::store
