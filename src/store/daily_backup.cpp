#include "store/daily_backup.h"

#include "store/backups.h"
#include "store/backups_internal.h"
#include "store/clock.h"
#include "store/log.h"

namespace morvane::store {
namespace fs = std::filesystem;

namespace {

// A user's backup labelled with a word holding "auto" counts as the day's backup too.
bool has_backup_of_day(const fs::path& folder, TimePoint now) {
  std::string day_prefix = std::string(kBackupPrefix) + format_local(now, "%Y-%m-%d");
  auto listing = list_folder(folder);
  if (!listing.ok()) return false;
  for (const FolderEntry& e : *listing) {
    if (e.name.starts_with(day_prefix) && e.name.find("auto") != std::string::npos) return true;
  }
  return false;
}

// Only files labelled exactly "auto" take part; a time before 1970 or one that cannot be read
// keeps the file out of the pruning.
void prune_auto_backups(const fs::path& folder) {
  std::vector<NamedTime> autos;
  if (auto listing = list_folder(folder); listing.ok()) {
    for (FolderEntry& e : *listing) {
      if (!e.name.starts_with(kBackupPrefix) || !e.name.ends_with("-auto.sqlite")) continue;
      if (!e.modified || *e.modified < 0) continue;
      autos.push_back(NamedTime{.name = std::move(e.name), .modified = *e.modified});
    }
  }
  (void)prune_keeping_newest(folder, std::move(autos), kAutoBackupsKept);
}

}  // namespace

void daily_backup(const fs::path& db_path) {
  fs::path folder = backups_dir(db_path);
  TimePoint now = clock_now();
  if (has_backup_of_day(folder, now)) return;
  // A copy that does not fit is removed whole (copy_database_file): the unlock goes on, and the
  // next one tries again.
  if (auto copied = copy_database_file(db_path, folder / backup_file_name(now, "auto")); !copied.ok()) {
    log_write(db_path, "ERROR", "db_unlock", "Auto-backup failed: " + copied.error().text);
    return;
  }
  log_write(db_path, "INFO", "backup", "Auto-backup created on unlock");
  prune_auto_backups(folder);
}

}  // namespace morvane::store
