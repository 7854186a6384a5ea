// Reading and writing "profiles.json". The file is read whole and written whole through a
// temporary file, so a reader never sees half a list.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "store/clock.h"
#include "store/durable_file.h"
#include "store/error_text.h"
#include "store/profiles.h"
#include "store/record_json.h"
#include "store/record_stored.h"

namespace morvane::store {
namespace fs = std::filesystem;

namespace {

constexpr const char* kProfilesFileName = "profiles.json";

std::optional<std::string> read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// The list of the file, or nothing when it is missing, unreadable or not a profile list.
std::optional<ProfilesFile> read_profiles_file(const fs::path& path) {
  auto text = read_whole(path);
  if (!text) return std::nullopt;
  auto parsed = profiles_file_from_json(*text);
  if (!parsed.ok()) return std::nullopt;
  return std::move(parsed).value();
}

ProfilesFile default_profiles(const fs::path& folder) {
  ProfilesFile file;
  std::error_code ec;
  if (!fs::exists(folder / "finanz.sqlite", ec)) return file;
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
  if (!fs::exists(fs::symlink_status(path, ec)) || read_profiles_file(path)) return success();
  fs::path aside = path;
  aside += ".damaged-" + format_local(clock_now(), "%Y-%m-%d_%H%M%S");
  fs::rename(path, aside, ec);
  if (ec) return io_error(ec);
  return success();
}

}  // namespace

ProfilesFile load_profiles(const fs::path& folder) {
  if (auto file = read_profiles_file(folder / kProfilesFileName)) return std::move(*file);
  ProfilesFile file = default_profiles(folder);
  if (!file.profiles.empty()) (void)save_profiles(folder, file);
  return file;
}

Result<void> save_profiles(const fs::path& folder, const ProfilesFile& file) {
  fs::path path = folder / kProfilesFileName;
  if (auto moved = move_damaged_aside(path); !moved.ok()) return moved.error();
  fs::path tmp = path;
  tmp += ".tmp";
  if (auto written = write_durable_file(tmp, serialize_profiles_file_pretty(file), 0644); !written.ok())
    return written.error();
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) return io_error(ec);
  return success();
}

}  // namespace morvane::store
