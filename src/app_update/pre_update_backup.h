// pre_update_backup.h: the copies of every profile database taken before an update is installed,
// so each profile can go back to its state before the update. Copies are byte for byte (still
// encrypted) into each profile's own backups folder; the two newest pre-update copies of a folder
// survive, and no other backup is ever touched.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace morvane::app_update {

// "finanz.sqlite", or "finanz_p" + ASCII digits + ".sqlite"; exact bytes.
bool is_profile_database_name(std::string_view name);

// Copies every profile database (regular files, links followed) of `data_dir` in byte order of
// their names, each as "Morvane-backup-<local time>-preupdate.sqlite" with one time stamp for the
// whole run, pruning each folder after its copy. Gives the number of databases, all copied, or
// the file system's error text: the listing failed, or a copy did (later files are then not
// copied, earlier copies stay, that folder is not pruned).
Result<size_t> backup_databases_before_update(const std::filesystem::path& data_dir);

// The error mappings of update_install: each writes its log line beside `db_path` and gives the
// command's error string.
CommandError on_update_backup_error(const CommandError& error, const std::filesystem::path& db_path);
CommandError on_update_install_error(const CommandError& error, const std::filesystem::path& db_path);

}  // namespace morvane::app_update
