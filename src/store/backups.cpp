/*
 * Implements the backup commands and the file helpers they share. Each command locks DbState's
 * db_path and derives the backups folder from it with backups_dir. It then lists, copies into,
 * prunes or deletes within that folder. Listings go through list_folder and backup_files, which
 * keep only names that carry the backup prefix and extension. A new backup first settles any
 * leftover journal and then copies the file through a temporary name, so that a copy takes its
 * final name only once it is complete.
 */
#include "store/backups.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/detached_process.h"
#include "base/file.h"
#include "store/backups_internal.h"
#include "store/cipher.h"
#include "store/error_text.h"
#include "store/log.h"

namespace morvane::store {
namespace fs = std::filesystem;

fs::path backups_dir(const fs::path& db_path) {
  fs::path root = db_path.parent_path() / "backups";
  std::string stem = path_text(db_path.stem());
  const std::string first_stem = fs::path(kFirstDbFileName).stem().string();
  // The first profile's backups sit directly in "backups". Every other profile gets a subfolder
  // named after its file stem: a database whose stem is "work" uses "backups/work". An empty stem
  // also uses the root.
  fs::path folder = (stem.empty() || stem == first_stem) ? root : root / db_path.stem();
  (void)create_private_directories(folder);
  return folder;
}

std::string backup_file_name(TimePoint time, std::string_view label) {
  std::string name(kBackupPrefix);
  name += format_local(time, "%Y-%m-%d_%H%M%S");
  name += '-';
  name += label;
  name += kBackupExtension;
  return name;
}

bool is_backup_name(std::string_view name) {
  return name.starts_with(kBackupPrefix) && name.ends_with(kBackupExtension);
}

Result<std::vector<FolderEntry>> list_folder(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return io_error(ec);
  std::vector<FolderEntry> entries;
  // An error while advancing stops the walk, and the entries read so far are returned as success.
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    FolderEntry entry{.name = path_text(it->path().filename()), .modified = std::nullopt, .size = 0};
    struct stat st {};
    // lstat describes a link itself, not its target. When it fails, the entry keeps no time and
    // size 0.
    if (::lstat(it->path().c_str(), &st) == 0) {
      entry.modified = static_cast<int64_t>(st.st_mtim.tv_sec);
      entry.size = static_cast<uint64_t>(st.st_size);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

uint64_t prune_keeping_newest(const fs::path& folder, std::vector<NamedTime> files, uint64_t keep) {
  // The list is sorted newest first. The sort is stable, so two files with the same second keep
  // their input order, and that order decides which of them survives.
  std::stable_sort(files.begin(), files.end(),
                   [](const NamedTime& a, const NamedTime& b) { return a.modified > b.modified; });
  uint64_t deleted = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    // keep counts from the newest. With 5 files and keep 2, indexes 2 to 4 are deleted; keep 0
    // deletes every file given.
    if (i < keep) continue;
    if (remove_file(folder / files[i].name).ok()) ++deleted;
  }
  return deleted;
}

Result<void> copy_database_file(const fs::path& from, const fs::path& to) {
  fs::path tmp = to;
  tmp += ".tmp";
  auto copied = copy_file_durably(from, to, tmp, 0600);
  // On failure the temporary file is removed, so that "<to>.tmp" is not left behind. The copy's
  // error is passed back unchanged.
  if (!copied.ok()) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
  }
  return copied;
}

void settle_hot_journal(const fs::path& db_path) {
  fs::path journal = db_path;
  journal += "-journal";
  std::error_code ec;
  // Nothing is settled when no journal entry exists (a link counts as one) or when the database is
  // not a regular file. An error from either check also skips the step.
  if (!fs::exists(fs::symlink_status(journal, ec)) || !fs::is_regular_file(db_path, ec)) return;
  (void)reads_without_key(db_path);  // the first read plays the journal back
}

fs::path new_database_path_for(const fs::path& db_path) {
  fs::path path = db_path;
  path += ".tmp";
  return path;
}

void remove_database_and_journal(const fs::path& path) {
  fs::path journal = path;
  journal += "-journal";
  std::error_code ignored;
  fs::remove(path, ignored);
  fs::remove(journal, ignored);
}

void remove_new_database(const fs::path& db_path) { remove_database_and_journal(new_database_path_for(db_path)); }

Result<bool> exists_at(const fs::path& path, bool follow_links) {
  struct stat st {};
  if ((follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return last_io_error();
}

Result<void> remove_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return last_io_error();
  return success();
}

namespace {

// The backups in `folder` with their times; an unreadable time counts as 0, as does one before 1970.
std::vector<NamedTime> backup_files(const fs::path& folder, std::vector<BackupEntry>* entries) {
  std::vector<NamedTime> files;
  auto listing = list_folder(folder);
  if (!listing.ok()) return files;
  for (FolderEntry& e : *listing) {
    if (!is_backup_name(e.name)) continue;
    // A missing or non-positive time becomes 0. Such files sort as the oldest and are the first
    // that pruning deletes.
    uint64_t modified = e.modified && *e.modified > 0 ? static_cast<uint64_t>(*e.modified) : 0;
    if (entries) {
      // The list shows only entries whose metadata could be read.
      if (e.modified) entries->push_back(BackupEntry{.filename = e.name, .modified = modified, .size = e.size});
    }
    files.push_back(NamedTime{.name = std::move(e.name), .modified = static_cast<int64_t>(modified)});
  }
  return files;
}

// A name that stays inside its folder: no separator, no drive colon, not "." or "..", not empty.
bool is_plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 4 keeps the NUL in the set of forbidden characters; a plain literal would
  // end before it.
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

}  // namespace

Result<std::vector<BackupEntry>> backup_list(DbState& state) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  std::vector<BackupEntry> entries;
  (void)backup_files(backups_dir(**path), &entries);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const BackupEntry& a, const BackupEntry& b) { return a.modified > b.modified; });
  return entries;
}

Result<std::string> backup_create(DbState& state, std::optional<std::string> label) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  const fs::path& db_path = **path;
  std::error_code ec;
  (void)fs::status(db_path, ec);
  // Any error examining the path, such as a missing file, is reported as no_db.
  if (ec) return CommandError{"no_db"};
  fs::path folder = backups_dir(db_path);
  std::string text = label.value_or("manual");
  // A separator would put the copy outside the folder; a NUL would cut the name short.
  if (text.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
    return CommandError{"backup_invalid_label"};
  }
  std::string name = backup_file_name(clock_now(), text);
  // The journal is settled before the copy because only the database file is copied, not its
  // journal.
  settle_hot_journal(db_path);
  if (auto copy = copy_database_file(db_path, folder / name); !copy.ok()) return copy.error();
  log_write(db_path, "INFO", "backup", "Backup created: " + name);
  return name;
}

Result<void> backup_delete(DbState& state, std::string filename) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  fs::path folder = backups_dir(**path);
  if (!is_plain_name(filename)) return CommandError{"backup_invalid_name"};
  fs::path target = folder / filename;
  std::error_code ec;
  // symlink_status examines the entry itself, so a link, even one to a regular file, fails with
  // backup_not_a_file. An error while examining it counts as absent and reports success.
  fs::file_status status = fs::symlink_status(target, ec);
  if (ec || !fs::exists(status)) return success();
  if (!fs::is_regular_file(status)) return CommandError{"backup_not_a_file"};
  // remove returns false without an error when the file is already gone, and that also counts as
  // success.
  if (!fs::remove(target, ec) && ec) return io_error(ec);
  return success();
}

Result<uint64_t> backup_cleanup(DbState& state, uint64_t keep) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  fs::path folder = backups_dir(**path);
  // Only names with the backup prefix and extension are passed in, so other files in the folder
  // are not counted toward keep and are not deleted.
  return prune_keeping_newest(folder, backup_files(folder, nullptr), keep);
}

Result<std::string> backup_dir_path(DbState& state) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  return path_text(backups_dir(**path));
}

Result<void> backup_open_folder(DbState& state) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  fs::path folder = backups_dir(**path);
  return start_detached("xdg-open", folder.native());
}

}  // namespace morvane::store
