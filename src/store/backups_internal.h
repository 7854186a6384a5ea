// backups_internal.h: the folder listing, pruning and file operations that the backup commands,
// the daily backup of db_unlock, db_reset, profile creation and deletion, db_setup, db_migrate, the
// password change and the keyed copies share: copies of a database file, and a database made
// beside the active one before it takes its name. Included only from inside src/store/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "store/db.h"

namespace morvane::store {

// One entry of a folder as the listing returns it, without following links.
struct FolderEntry {
  std::string name;                 // as text, invalid bytes replaced
  std::optional<int64_t> modified;  // seconds since 1970, negative before it; none when unreadable
  uint64_t size = 0;
};

// Fails when the folder cannot be listed; entries whose name cannot be read are passed over.
Result<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder);

struct NamedTime {
  std::string name;
  int64_t modified = 0;
};

// Sorts newest first (stable), passes over the first `keep` and deletes the rest from `folder`.
// Returns how many deletions succeeded; a failed one is ignored.
uint64_t prune_keeping_newest(const std::filesystem::path& folder, std::vector<NamedTime> files, uint64_t keep);

// Copies a database file for keeping, as a whole or not at all: through "<to>.tmp", synced, then
// renamed over `to`; created 0600.
Result<void> copy_database_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Rolls back the journal that a process killed in the middle of a write left beside the database
// file, so that a copy of the file alone is whole. It needs no key: the journal holds the old
// pages as they were on disk.
void settle_hot_journal(const std::filesystem::path& db_path);

// "<database file>.tmp": a database being made beside the active one (by db_setup, db_migrate,
// db_change_password, db_recover, backup_restore or profiles_create) until it is renamed over it
// in one step.
std::filesystem::path new_database_path_for(const std::filesystem::path& db_path);
// Removes such a file, and its journal, that an interrupted command left.
void remove_new_database(const std::filesystem::path& db_path);
// Removes the database file `path` and its rollback journal, if they exist.
void remove_database_and_journal(const std::filesystem::path& path);

// Whether anything is at `path`, following a final link when `follow_links`. Only a path that
// names nothing (ENOENT, or ENOTDIR: a part of it is no folder) counts as absent; one that cannot
// be examined (a folder without search permission, a loop of links, an I/O error) fails with the
// system's text, for the caller to stop before it acts as if nothing were there.
Result<bool> exists_at(const std::filesystem::path& path, bool follow_links);

// Deletes a file as unlink(2) does: a folder that carries the name is never removed (EISDIR), so
// a deletion meant for one file cannot take an empty folder with it and report success.
Result<void> remove_file(const std::filesystem::path& path);

}  // namespace morvane::store
