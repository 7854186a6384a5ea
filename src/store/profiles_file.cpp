// Reading and writing "profiles.json". The file is read whole and written whole through a
// temporary file, so a reader never sees half a list.
#include "base/file.h"
#include "json/record_text.h"
#include "json/value_writer.h"
#include "store/clock.h"
#include "store/error_text.h"
#include "store/profiles.h"

namespace morvane::store {
namespace fs = std::filesystem;

namespace {

constexpr const char* kProfilesFileName = "profiles.json";

// The list of the file; fails when it is missing, unreadable or not a profile list.
Result<ProfilesFile> read_profiles_file(const fs::path& path) {
  auto text = read_all(path);
  if (!text.ok()) return text.error();
  auto parsed = json::read_stored<ProfilesFile>(*text);
  if (!parsed.ok()) return json::json_command_error(parsed.error());
  return std::move(parsed).value();
}

ProfilesFile default_profiles(const fs::path& folder) {
  ProfilesFile file;
  std::error_code ec;
  if (!fs::exists(folder / kFirstDbFileName, ec)) return file;
  file.profiles.push_back(ProfileMeta{.id = 1,
                                      .name = "Profil 1",
                                      .color = "#4f7cff",
                                      .image = std::nullopt,
                                      .is_owner = true,
                                      .created_at = rfc3339_local(clock_now())});
  return file;
}

// Keeps a damaged list where the user can still find it before it is replaced.
Result<void> move_damaged_aside(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec)) || read_profiles_file(path).ok()) return success();
  fs::path aside = path;
  aside += ".damaged-" + format_local(clock_now(), "%Y-%m-%d_%H%M%S");
  fs::rename(path, aside, ec);
  if (ec) return io_error(ec);
  return success();
}

}  // namespace

ProfilesFile load_profiles(const fs::path& folder) {
  if (auto file = read_profiles_file(folder / kProfilesFileName); file.ok()) return std::move(file).value();
  ProfilesFile file = default_profiles(folder);
  if (!file.profiles.empty()) (void)save_profiles(folder, file);
  return file;
}

Result<void> save_profiles(const fs::path& folder, const ProfilesFile& file) {
  fs::path path = folder / kProfilesFileName;
  if (auto moved = move_damaged_aside(path); !moved.ok()) return moved.error();
  fs::path tmp = path;
  tmp += ".tmp";
  return replace_file_durably(path, tmp, json::pretty_json_text(file), 0600);
}

}  // namespace morvane::store
