// The restore of a backup. Order matters: everything that can refuse the restore (the source,
// its password) is checked before the connection slot is emptied, and the current file is saved
// as a "prerestore" copy before it is overwritten, so that a failed restore can put it back.
#include <filesystem>

#include "store/backups.h"
#include "store/backups_internal.h"
#include "store/error_text.h"
#include "store/log.h"
#include "store/recovery.h"
#include "store/schema.h"

namespace morvane::store {
namespace fs = std::filesystem;

bool key_opens_database(Connection conn, std::string_view password) {
  return key_connection(conn, password).ok() && conn.execute_batch(kProbeSql).ok();
}

Result<void> apply_schema(const fs::path& source, const fs::path& db_path, std::string_view password) {
  if (auto copy = copy_database_file(source, db_path)) return io_error(copy);
  auto conn = Connection::open(db_path);
  if (!conn.ok()) return conn.error();
  if (auto keyed = key_connection(*conn, password); !keyed.ok()) return keyed.error();
  if (!conn->execute_batch(kProbeSql).ok()) return CommandError{"restore_failed"};
  if (auto schema = run_schema_batch(*conn); !schema.ok()) return schema.error();
  return success();
}

namespace {

// Both paths resolved to their final form; a path that cannot be resolved matches nothing.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec_a, ec_b;
  fs::path ra = fs::canonical(a, ec_a);
  fs::path rb = fs::canonical(b, ec_b);
  return !ec_a && !ec_b && ra == rb;
}

// The source must be a database that `password` opens and that holds the table tx.
Result<void> check_source(const fs::path& source, std::string_view password) {
  auto conn = Connection::open_read_only(source);
  if (!conn.ok()) return CommandError{"backup_invalid_file"};
  if (auto keyed = key_connection(*conn, password); !keyed.ok()) return keyed.error();
  if (!conn->execute_batch(kProbeSql).ok()) return CommandError{"backup_wrong_password"};
  if (!conn->query_row<int64_t>("SELECT count(*) FROM tx", {}, [](Row& r) { return r.i64(0); }).ok()) {
    return CommandError{"backup_invalid_file"};
  }
  return success();
}

}  // namespace

Result<std::string> backup_restore(DbState& state, std::string filename, std::string password) {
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
  if (auto checked = check_source(source, password); !checked.ok()) return checked.error();

  bool same_password = false;
  if (auto active = Connection::open_read_only(db_path); active.ok()) {
    same_password = key_opens_database(std::move(*active), password);
  }

  auto conn = state.conn.lock();
  if (!conn.ok()) return conn.error();
  (**conn).reset();

  // After a reset or on a fresh profile there is no file to save; the backup may still restore it.
  std::optional<std::string> prerestore_name;
  if (fs::exists(fs::symlink_status(db_path, ec))) {
    prerestore_name = backup_file_name(clock_now(), "prerestore");
    fs::path target = folder / *prerestore_name;
    // A pre-restore copy taken in this same second is the one thing the copy must not replace
    // when it is the backup being restored: that backup would be lost and the current state
    // "restored" in its place.
    if (same_file(target, source) || copy_database_file(db_path, target)) {
      return CommandError{"prerestore_backup_failed"};
    }
  }

  if (auto applied = apply_schema(source, db_path, password); !applied.ok()) {
    const std::string& cause = applied.error().text;
    if (prerestore_name) {
      (void)copy_database_file(folder / *prerestore_name, db_path);
    } else {
      fs::remove(db_path, ec);  // the previous state was "no file"
    }
    log_write(db_path, "ERROR", "backup", "Restore failed, previous state put back: " + cause);
    return CommandError{cause == "restore_failed" ? cause : "restore_failed: " + cause};
  }

  std::string reply;
  if (!same_password) {
    auto key = recovery_key_generate();
    if (!key.ok()) return key.error();
    if (auto written = recovery_write(db_path, *key, password); !written.ok()) return written.error();
    reply = std::move(*key);
  }

  std::string source_name = path_text(source.filename());
  log_write(db_path, "INFO", "backup",
            prerestore_name ? "Backup restored: " + source_name + " (previous state saved as " + *prerestore_name + ")"
                            : "Backup restored: " + source_name + " (there was no previous database file)");
  return reply;
}

}  // namespace morvane::store
