/*
 * Resolves a per-user data folder from XDG_DATA_HOME, then HOME, then the password database, and
 * accepts only an absolute path at each step.
 */
#include "framework/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace morvane::framework {
namespace {

std::optional<std::filesystem::path> home_dir() {
  const char* home = std::getenv("HOME");
  // An unset, empty or relative HOME falls through to the account's home directory from the
  // password database.
  if (home && home[0] == '/') return std::filesystem::path(home);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    return std::filesystem::path(pw->pw_dir);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> app_data_dir_for(std::string_view identifier) {
  if (identifier.empty()) return std::nullopt;
  // The XDG rules say a relative value is invalid and must be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / identifier;
  auto home = home_dir();
  // Without any usable home there is no folder, rather than a path relative to the working folder.
  if (!home) return std::nullopt;
  return *home / ".local" / "share" / identifier;
}

}  // namespace morvane::framework
