// The profile commands. Each takes `db_path` only for a moment (the data folder, the own and
// owner tests, the switch of the active path) and `conn` only to empty the slot; the files are
// read and written without a lock.
#include "store/profiles.h"

#include <algorithm>

#include "base/file.h"
#include "store/backups.h"
#include "store/backups_internal.h"
#include "store/cipher.h"
#include "store/clock.h"
#include "store/error_text.h"
#include "store/password_rules.h"
#include "store/recovery.h"
#include "store/recovery_staging.h"
#include "store/schema.h"

namespace morvane::store {
namespace fs = std::filesystem;

namespace {

bool exists_here(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

ProfileMeta* find_profile(std::vector<ProfileMeta>& profiles, uint32_t id) {
  auto it = std::find_if(profiles.begin(), profiles.end(), [id](const ProfileMeta& p) { return p.id == id; });
  return it == profiles.end() ? nullptr : &*it;
}

// True when the active database path is `expected`, compared component by component.
Result<bool> active_path_is(DbState& state, const fs::path& expected) {
  auto active = active_db_path(state);
  if (!active.ok()) return active.error();
  return *active == expected;
}

// "<database file>.creating": profiles_create's mark on a database file that no list entry names
// yet. It is made before the file and removed once the entry is saved, so a file that carries it
// and that no entry names is the leftover of a killed create, and nothing else.
fs::path creating_mark_for(const fs::path& db_path) {
  fs::path mark = db_path;
  mark += ".creating";
  return mark;
}

// Everything a create attempt makes for `db_path`; never called for a path that an entry names.
void remove_create_attempt(const fs::path& db_path) {
  std::error_code ignored;
  remove_database_and_journal(db_path);
  fs::remove(recovery_path_for(db_path), ignored);
  fs::remove(recovery_tmp_path_for(db_path), ignored);
  drop_staged_recovery(db_path);
  remove_new_database(db_path);
  fs::remove(creating_mark_for(db_path), ignored);
}

// A free id whose database file is free too. A killed create's leftovers are cleared first; a
// file that no entry names and no mark claims belongs to somebody else and keeps its id taken.
std::optional<uint32_t> free_profile_slot(const fs::path& folder, std::vector<ProfileMeta> profiles) {
  for (;;) {
    auto id = first_free_profile_id(profiles);
    if (!id) return std::nullopt;
    fs::path path = profile_db_path(folder, *id);
    if (exists_here(creating_mark_for(path))) remove_create_attempt(path);
    if (!exists_here(path)) return id;
    ProfileMeta taken;
    taken.id = *id;
    profiles.push_back(std::move(taken));
  }
}

// The new database, keyed with `password`, with the schema and the default account, made under
// its temporary name and renamed into place whole. Its key is staged before and put in place
// after (recovery_staging.h).
Result<IssuedKey> create_profile_database(const fs::path& path, const SecretString& password) {
  fs::path mark = creating_mark_for(path);
  fs::path mark_tmp = mark;
  mark_tmp += ".tmp";
  if (auto marked = replace_file_durably(mark, mark_tmp, "", 0600); !marked.ok()) return marked.error();
  auto issued = stage_recovery(path, password);
  if (!issued.ok()) return issued.error();
  const fs::path building = new_database_path_for(path);
  {
    auto conn = open_keyed(building, password);
    if (!conn.ok()) return conn.error();
    if (auto schema = run_schema_batch(*conn); !schema.ok()) return schema.error();
    if (auto account = ensure_default_account(*conn, DefaultAccount::kInsertAlways); !account.ok()) {
      return account.error();
    }
  }
  if (auto renamed = rename_durably(building, path); !renamed.ok()) return renamed.error();
  if (auto adopted = adopt_staged_recovery(path); !adopted.ok()) return adopted.error();
  return issued;
}

}  // namespace

Result<fs::path> data_dir(DbState& state) {
  auto active = active_db_path(state);
  if (!active.ok()) return active.error();
  return active->parent_path();
}

fs::path profile_db_path(const fs::path& folder, uint32_t id) {
  if (id == 1) return folder / kFirstDbFileName;
  return folder / ("finanz_p" + std::to_string(id) + ".sqlite");
}

std::optional<uint32_t> first_free_profile_id(const std::vector<ProfileMeta>& profiles) {
  for (uint32_t id = 1; id <= kMaxProfiles; ++id) {
    bool used = std::any_of(profiles.begin(), profiles.end(), [id](const ProfileMeta& p) { return p.id == id; });
    if (!used) return id;
  }
  return std::nullopt;
}

void remove_profile_entry(std::vector<ProfileMeta>& profiles, uint32_t id) {
  std::erase_if(profiles, [id](const ProfileMeta& p) { return p.id == id; });
}

Result<std::vector<ProfileMeta>> profiles_list(DbState& state) {
  auto folder = data_dir(state);
  if (!folder.ok()) return folder.error();
  return load_profiles(*folder).profiles;
}

Result<std::string> profile_switch(DbState& state, uint32_t profile_id) {
  auto folder = data_dir(state);
  if (!folder.ok()) return folder.error();
  ProfilesFile file = load_profiles(*folder);
  if (!find_profile(file.profiles, profile_id)) return CommandError{"profile_not_found"};
  if (auto closed = close_connection(state); !closed.ok()) return closed.error();
  fs::path next = profile_db_path(*folder, profile_id);
  // A create killed after saving the entry left its mark; the entry owns the file now.
  std::error_code ignored;
  fs::remove(creating_mark_for(next), ignored);
  {
    auto path = state.db_path.lock();
    if (!path.ok()) return path.error();
    **path = next;
  }
  std::error_code ec;
  (void)fs::status(next, ec);
  return std::string(ec ? "needs_setup" : "locked");
}

Result<SecretString> profiles_create(DbState& state, std::string name, SecretString password, std::string color) {
  if (auto rules = check_password_rules(password.view()); !rules.ok()) return rules.error();
  auto folder = data_dir(state);
  if (!folder.ok()) return folder.error();
  ProfilesFile file = load_profiles(*folder);
  auto owner_active = active_path_is(state, *folder / kFirstDbFileName);
  if (!owner_active.ok()) return owner_active.error();
  if (!*owner_active) return CommandError{"not_owner"};
  if (file.profiles.size() >= kMaxProfiles) return CommandError{"max_profiles"};
  auto id = free_profile_slot(*folder, file.profiles);
  if (!id) return CommandError{"max_profiles"};

  fs::path path = profile_db_path(*folder, *id);
  auto issued = create_profile_database(path, password);
  if (!issued.ok()) {
    remove_create_attempt(path);
    return issued.error();
  }

  bool first = file.profiles.empty();
  file.profiles.push_back(ProfileMeta{.id = *id,
                                      .name = std::move(name),
                                      .color = std::move(color),
                                      .image = std::nullopt,
                                      .is_owner = first,
                                      .created_at = rfc3339_local(clock_now())});
  std::stable_sort(file.profiles.begin(), file.profiles.end(),
                   [](const ProfileMeta& a, const ProfileMeta& b) { return a.id < b.id; });
  if (auto saved = save_profiles(*folder, file); !saved.ok()) {
    remove_create_attempt(path);
    return saved.error();
  }
  // The entry names the file now; a kill from here on leaves the staged key for the next unlock.
  std::error_code ignored;
  fs::remove(creating_mark_for(path), ignored);
  hand_out_staged_recovery(path, issued->recovery_text);
  return std::move(issued->key);
}

Result<ProfileMeta> profiles_update(DbState& state, uint32_t profile_id, std::optional<std::string> name,
                                    std::optional<std::string> color, std::optional<std::string> image) {
  auto folder = data_dir(state);
  if (!folder.ok()) return folder.error();
  ProfilesFile file = load_profiles(*folder);
  auto own = active_path_is(state, profile_db_path(*folder, profile_id));
  if (!own.ok()) return own.error();
  if (!*own) return CommandError{"can_only_edit_own"};
  ProfileMeta* profile = find_profile(file.profiles, profile_id);
  if (!profile) return CommandError{"profile_not_found"};
  if (name) profile->name = std::move(*name);
  if (color) profile->color = std::move(*color);
  if (image) profile->image = image->empty() ? std::nullopt : std::move(image);
  ProfileMeta updated = *profile;
  if (auto saved = save_profiles(*folder, file); !saved.ok()) return saved.error();
  return updated;
}

Result<bool> profiles_delete(DbState& state, uint32_t profile_id, SecretString password) {
  auto folder = data_dir(state);
  if (!folder.ok()) return folder.error();
  ProfilesFile file = load_profiles(*folder);
  const ProfileMeta* profile = find_profile(file.profiles, profile_id);
  if (!profile) return CommandError{"profile_not_found"};
  if (profile->is_owner) return CommandError{"cannot_delete_owner"};
  fs::path path = profile_db_path(*folder, profile_id);
  auto own = active_path_is(state, path);
  if (!own.ok()) return own.error();
  if (!*own) return CommandError{"can_only_delete_own"};

  {
    auto check = open_keyed(path, password);
    if (!check.ok()) return when_wrong_key(check.error(), "wrong_password");
  }
  if (auto closed = close_connection(state); !closed.ok()) return closed.error();

  if (exists_here(path)) {
    if (auto removed = remove_file(path); !removed.ok()) return removed.error();
  }
  std::error_code ec;
  (void)remove_file(recovery_path_for(path));
  drop_staged_recovery(path);
  remove_new_database(path);
  fs::remove(creating_mark_for(path), ec);
  // The first profile's copies lie in "backups" itself and are never removed with another profile.
  fs::path backups = backups_dir(path);
  if (backups != *folder / "backups") fs::remove_all(backups, ec);

  remove_profile_entry(file.profiles, profile_id);
  if (auto saved = save_profiles(*folder, file); !saved.ok()) return saved.error();
  auto active = state.db_path.lock();
  if (!active.ok()) return active.error();
  **active = *folder / kFirstDbFileName;
  return true;
}

}  // namespace morvane::store
