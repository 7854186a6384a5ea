// daily_backup.h: the automatic backup that a successful unlock takes once a day, and the pruning
// of automatic backups to the newest five. Nothing in it can fail the unlock.
#pragma once

#include <filesystem>

namespace morvane::store {

inline constexpr int kAutoBackupsKept = 5;

// Copies the database file to "Morvane-backup-<time>-auto.sqlite" unless a backup of today whose
// name contains "auto" exists; after a new copy, prunes the "-auto.sqlite" files to the newest five.
// A copy that fails leaves nothing and writes one ERROR line (source "db_unlock").
void daily_backup(const std::filesystem::path& db_path);

}  // namespace morvane::store
