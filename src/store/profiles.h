// profiles.h: up to three profiles that share one data folder, each with its own encrypted
// database, recovery file and backups folder, listed in "profiles.json". The active profile is the
// active database path (DbState's `db_path`).
//
// The commands take the two locks of DbState one at a time and never hold both: `db_path` briefly
// for the data folder, the own/owner tests and for changing the active path, `conn` only to empty
// the slot. "profiles.json" has no lock of its own: it is read and written without one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/secret_string.h"
#include "store/db_state.h"
#include "store/records.h"

namespace morvane::store {

inline constexpr uint32_t kMaxProfiles = 3;

// The folder that holds the active database file.
Result<std::filesystem::path> data_dir(DbState& state);

// "profiles.json" of `folder`. Never fails: a missing or unusable file gives the default content
// ("Profil 1" as owner when the first profile's database exists, written at once) or an empty list.
ProfilesFile load_profiles(const std::filesystem::path& folder);

// Replaces "profiles.json" whole. A file that does not read as a profile list is first renamed
// aside to "profiles.json.damaged-<local time>", so no entry it holds is silently lost.
Result<void> save_profiles(const std::filesystem::path& folder, const ProfilesFile& file);

// Id 1 is kFirstDbFileName ("finanz.sqlite"); any other id N is "finanz_pN.sqlite".
std::filesystem::path profile_db_path(const std::filesystem::path& folder, uint32_t id);

// The smallest of 1, 2, 3 that no entry uses.
std::optional<uint32_t> first_free_profile_id(const std::vector<ProfileMeta>& profiles);

void remove_profile_entry(std::vector<ProfileMeta>& profiles, uint32_t id);

// The profiles in file order.
Result<std::vector<ProfileMeta>> profiles_list(DbState& state);

// Creates the next profile's database (schema, default account, recovery file) and its entry;
// replies with its recovery key. Only while the first profile is active ("not_owner"), at most
// three ("max_profiles"). The file is made under a temporary name and marked as this command's
// until its entry is saved: what a failed or killed create made is removed (by the next create,
// for a kill), and a file that no entry names and no mark claims is never touched; its id is
// passed over. The key is staged as recovery_staging.h describes.
Result<SecretString> profiles_create(DbState& state, std::string name, SecretString password, std::string color);

// Changes the active profile's name, colour or picture (an empty picture removes it).
Result<ProfileMeta> profiles_update(DbState& state, uint32_t profile_id, std::optional<std::string> name,
                                    std::optional<std::string> color, std::optional<std::string> image);

// Deletes the active, non-owner profile after its password opened its database: the database,
// its recovery file, its backups subfolder and its entry; the first profile becomes active, locked.
Result<bool> profiles_delete(DbState& state, uint32_t profile_id, SecretString password);

// Locks and makes another listed profile active; replies "needs_setup" when its database file
// does not exist yet, else "locked".
Result<std::string> profile_switch(DbState& state, uint32_t profile_id);

}  // namespace morvane::store
