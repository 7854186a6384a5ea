// backups.h: byte-for-byte copies of a profile's encrypted database file, kept in its backups
// folder, and the restore that puts one back. A backup is never decrypted to be stored; it keeps
// the password the database had when it was copied.
//
// Every command takes the `db_path` lock of DbState for its whole run and works on the folder of
// the active database; only backup_restore also takes `conn` (inside `db_path`).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/secret_string.h"
#include "json/record_fields.h"
#include "store/clock.h"
#include "store/db_state.h"

namespace morvane::store {

inline constexpr std::string_view kBackupPrefix = "Morvane-backup-";
inline constexpr std::string_view kBackupExtension = ".sqlite";

// "<db folder>/backups" for the first profile (kFirstDbFileName), "<db folder>/backups/<stem>" for
// every other one. Created with its parents each time; a failure to create it is ignored, so later
// file operations report their own errors.
std::filesystem::path backups_dir(const std::filesystem::path& db_path);

// "Morvane-backup-" + local time "%Y-%m-%d_%H%M%S" + "-" + label + ".sqlite".
std::string backup_file_name(TimePoint time, std::string_view label);

// What backup_list and backup_cleanup count as a backup: the prefix and ".sqlite", exact bytes.
bool is_backup_name(std::string_view name);

// One element of the backup_list reply, an object {"filename","modified","size"}. Times are whole
// seconds since 1970 (0 before it).
struct BackupEntry {
  std::string filename;
  uint64_t modified = 0;
  uint64_t size = 0;
};
constexpr auto json_fields(json::RecordTag<BackupEntry>) {
  using json::field;
  return json::fields<BackupEntry>("BackupEntry", field("filename", &BackupEntry::filename),
                                   field("modified", &BackupEntry::modified), field("size", &BackupEntry::size));
}

// Newest first (stable: equal times keep the listing's order); an unreadable folder is empty.
Result<std::vector<BackupEntry>> backup_list(DbState& state);

// Copies the active database file; replies with the new file's name. An absent label is "manual".
// Fails with "no_db" without a database file and "backup_invalid_label" for a label holding a
// path separator or a NUL.
Result<std::string> backup_create(DbState& state, std::optional<std::string> label);

// Deletes one regular file of the folder; a missing one is no error. Fails with
// "backup_invalid_name" for anything but one plain name and "backup_not_a_file" for a folder or
// other non-regular entry.
Result<void> backup_delete(DbState& state, std::string filename);

// Keeps the `keep` newest backups and deletes the rest; replies with the number deleted.
Result<uint64_t> backup_cleanup(DbState& state, uint64_t keep);

// Replaces the active database file with a backup after saving the current one as a
// "prerestore" copy, and runs the schema batch on it. Replies with a new recovery key when the
// backup's password differs from the replaced database's, else with the empty text. Afterwards
// the database is locked in every outcome that reached the connection slot. The live file is
// never written into: the backup is made whole beside it and renamed over it, its key staged as
// recovery_staging.h describes, so a kill leaves the old database or the restored one.
Result<SecretString> backup_restore(DbState& state, std::string filename, SecretString password);

// The backups folder of the active database, as text (created if missing).
Result<std::string> backup_dir_path(DbState& state);

// Shows the backups folder in the desktop's file manager ("xdg-open"), without waiting for it.
Result<void> backup_open_folder(DbState& state);

}  // namespace morvane::store
