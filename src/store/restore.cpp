// The restore of a backup. Order matters: everything that can refuse the restore (the source,
// its password) is checked before the connection slot is emptied, and the current file is saved
// as a "prerestore" copy before it is replaced.
#include <filesystem>

#include "base/file.h"
#include "base/utf8.h"
#include "store/backups.h"
#include "store/backups_internal.h"
#include "store/cipher.h"
#include "store/error_text.h"
#include "store/log.h"
#include "store/recovery.h"
#include "store/recovery_staging.h"
#include "store/schema.h"

namespace morvane::store {
namespace fs = std::filesystem;

namespace {

// Both paths resolved to their final form; a path that cannot be resolved matches nothing.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec_a, ec_b;
  fs::path ra = fs::canonical(a, ec_a);
  fs::path rb = fs::canonical(b, ec_b);
  return !ec_a && !ec_b && ra == rb;
}

constexpr const char* kRestoredSchema = "restored";

// The source must be a database that `password` opens and that holds the table tx. Its connection
// stays open for the apply step below.
Result<Connection> check_source(const fs::path& source, const SecretString& password) {
  auto conn = open_keyed(source, password, OpenMode::kReadOnlyAttachWritable);
  if (!conn.ok()) {
    if (conn.error().kind == ErrorKind::kIo) return CommandError{"backup_invalid_file"};
    return when_wrong_key(conn.error(), "backup_wrong_password");
  }
  if (!conn->query_row<int64_t>("SELECT count(*) FROM tx", {}, [](Row& r) { return r.i64(0); }).ok()) {
    return CommandError{"backup_invalid_file"};
  }
  return conn;
}

// Copies the source into `building` beside the database file and runs the schema batch on the
// copy. The copy is attached to the source's connection without a key of its own: being a byte
// copy it has the source's salt, so the key derived for the source opens it and the slow
// derivation is not run a second time. The error is the failing step's text, "restore_failed"
// when the key does not open the copy.
Result<void> apply_schema(Connection& source_conn, const fs::path& source, const fs::path& building) {
  if (auto copy = copy_file_synced(source, building, 0600); !copy.ok()) return copy.error();
  if (!is_valid_utf8(building.native())) return CommandError{"path is not valid UTF-8 text", ErrorKind::kIo};
  // Attaching reads the copy's schema: this is where a key that does not open it shows.
  std::string attach = "ATTACH DATABASE '" + quote_sql_literal(building.native()) + "' AS " + kRestoredSchema + ";";
  if (!source_conn.execute_batch(attach).ok()) return CommandError{"restore_failed", ErrorKind::kWrongKey};
  auto applied = run_schema_batch(source_conn, kRestoredSchema);
  (void)source_conn.execute_batch(std::string("DETACH DATABASE ") + kRestoredSchema + ";");
  return applied;
}

}  // namespace

Result<SecretString> backup_restore(DbState& state, std::string filename, SecretString password) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  const fs::path db_path = **path;
  fs::path folder = backups_dir(db_path);
  // A name with a separator is a file the user picked anywhere; a plain name lies in the folder.
  fs::path source = filename.find_first_of("/\\") != std::string::npos ? fs::path(filename) : folder / filename;

  std::error_code ec;
  // Only a regular file: opening a pipe or device as a database could block or read garbage.
  if (!fs::is_regular_file(source, ec)) return CommandError{"backup_not_found"};
  if (source.extension() != kBackupExtension || same_file(source, db_path)) {
    return CommandError{"backup_invalid_file"};
  }
  auto source_conn = check_source(source, password);
  if (!source_conn.ok()) return source_conn.error();

  // A journal left by a killed write would be played back onto whatever file carries the name
  // next, the restored one included: it goes first, onto the file it belongs to.
  settle_hot_journal(db_path);
  // Another file with a salt of its own: this derivation cannot be shared.
  bool same_password = open_keyed(db_path, password, OpenMode::kReadOnly).ok();

  auto conn = state.conn.lock();
  if (!conn.ok()) return conn.error();
  (**conn).reset();

  // After a reset or on a fresh profile there is no file to save; the backup may still restore it.
  // A file that cannot be examined is not taken for none: it would be replaced unsaved.
  auto current_file = exists_at(db_path, /*follow_links=*/false);
  if (!current_file.ok()) return CommandError{"prerestore_backup_failed"};
  std::optional<std::string> prerestore_name;
  if (*current_file) {
    prerestore_name = backup_file_name(clock_now(), "prerestore");
    fs::path target = folder / *prerestore_name;
    // A pre-restore copy taken in this same second is the one thing the copy must not replace
    // when it is the backup being restored: that backup would be lost and the current state
    // "restored" in its place.
    if (same_file(target, source) || !copy_database_file(db_path, target).ok()) {
      return CommandError{"prerestore_backup_failed"};
    }
  }

  // The live file is never written: the backup is made whole beside it and renamed over it in one
  // step, with the key for its password staged before (recovery_staging.h). A kill leaves the old
  // database or the restored one, each with a recovery key for its own password.
  std::optional<IssuedKey> issued;
  if (!same_password) {
    auto staged = stage_recovery(db_path, password);
    if (!staged.ok()) return staged.error();
    issued = std::move(*staged);
  }
  const fs::path building = new_database_path_for(db_path);
  remove_new_database(db_path);
  auto applied = apply_schema(*source_conn, source, building);
  if (applied.ok()) applied = rename_durably(building, db_path);
  if (!applied.ok()) {
    remove_new_database(db_path);
    if (issued) drop_staged_recovery(db_path);
    const std::string& cause = applied.error().text;
    log_write(db_path, "ERROR", "backup", "Restore failed, previous state put back: " + cause);
    return CommandError{applied.error().kind == ErrorKind::kWrongKey ? cause : "restore_failed: " + cause};
  }

  SecretString reply;
  if (issued) {
    // A failure keeps the staged file: the next unlock puts it in place and hands its key out.
    if (auto adopted = adopt_staged_recovery(db_path); !adopted.ok()) return adopted.error();
    hand_out_staged_recovery(db_path, issued->recovery_text);
    reply = std::move(issued->key);
  }

  std::string source_name = path_text(source.filename());
  log_write(db_path, "INFO", "backup",
            prerestore_name ? "Backup restored: " + source_name + " (previous state saved as " + *prerestore_name + ")"
                            : "Backup restored: " + source_name + " (there was no previous database file)");
  return reply;
}

}  // namespace morvane::store
