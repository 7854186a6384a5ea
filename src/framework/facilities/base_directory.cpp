/*
 * Turns a front end's base folder number into a path. Plain XDG folders come from their
 * environment variable when it holds an absolute path, and otherwise from a fixed place below the
 * home folder. The user's media and document folders come from GLib's special folder lookup
 * through platform_library, and the program's own folders from /proc/self/exe. The application's
 * folders append the identifier below the shared ones. Every failure, such as a special folder
 * GLib does not know, travels back as an error.
 */
#include "framework/facilities/base_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "framework/facilities/platform_library.h"
#include "framework/paths.h"

namespace morvane::framework {
namespace {

Result<std::filesystem::path> home() {
  const char* home = std::getenv("HOME");
  // HOME is taken only when it is absolute; otherwise GLib's home lookup decides.
  if (home && home[0] == '/') return std::filesystem::path(home);
  auto glib = platform_library();
  if (!glib.ok()) return glib.error();
  return std::filesystem::path((*glib)->get_home_dir());
}

// An XDG base folder: the variable when it holds an absolute path (the XDG rules ignore a
// relative one), else the default below the home folder.
Result<std::filesystem::path> xdg_dir(const char* variable, const char* below_home) {
  const char* value = std::getenv(variable);
  // For example, with XDG_CONFIG_HOME unset and HOME=/home/u, xdg_dir("XDG_CONFIG_HOME",
  // ".config") gives /home/u/.config.
  if (value && value[0] == '/') return std::filesystem::path(value);
  auto base = home();
  if (!base.ok()) return base.error();
  return *base / below_home;
}

Result<std::filesystem::path> special_dir(GUserDirectory which, const char* name) {
  auto glib = platform_library();
  if (!glib.ok()) return glib.error();
  const char* dir = (*glib)->get_user_special_dir(which);
  // GLib returns null for a special folder it does not know, and that becomes an error naming the
  // folder.
  if (!dir) return CommandError{std::string("this system has no ") + name + " folder"};
  return std::filesystem::path(dir);
}

Result<std::filesystem::path> temp_dir() {
  auto glib = platform_library();
  if (!glib.ok()) return glib.error();
  return std::filesystem::path((*glib)->get_tmp_dir());
}

// Joins name onto base, and passes an error from base through unchanged.
Result<std::filesystem::path> below(Result<std::filesystem::path> base, std::string_view name) {
  if (!base.ok()) return base.error();
  return *base / name;
}

Result<std::filesystem::path> executable_dir() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return CommandError{"the program's folder is unknown: " + ec.message()};
  return self.parent_path();
}

}  // namespace

Result<std::filesystem::path> user_config_dir() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }

Result<std::filesystem::path> resolve_base_directory(int64_t number, std::string_view identifier) {
  // Numbers follow the enum, starting at 1, so 13 is kAppConfig and gives
  // $XDG_CONFIG_HOME/<identifier>. A number with no case, such as 0 or 24, leaves the switch and
  // reaches the unknown base directory error.
  switch (static_cast<BaseDirectory>(number)) {
    case BaseDirectory::kAudio:
      return special_dir(G_USER_DIRECTORY_MUSIC, "music");
    case BaseDirectory::kCache:
      return xdg_dir("XDG_CACHE_HOME", ".cache");
    case BaseDirectory::kConfig:
      return user_config_dir();
    case BaseDirectory::kData:
    // The data folder and the local data folder are the same path here.
    case BaseDirectory::kLocalData:
      return xdg_dir("XDG_DATA_HOME", ".local/share");
    case BaseDirectory::kDocument:
      return special_dir(G_USER_DIRECTORY_DOCUMENTS, "documents");
    case BaseDirectory::kDownload:
      return special_dir(G_USER_DIRECTORY_DOWNLOAD, "download");
    case BaseDirectory::kPicture:
      return special_dir(G_USER_DIRECTORY_PICTURES, "pictures");
    case BaseDirectory::kPublic:
      return special_dir(G_USER_DIRECTORY_PUBLIC_SHARE, "public");
    case BaseDirectory::kVideo:
      return special_dir(G_USER_DIRECTORY_VIDEOS, "videos");
    case BaseDirectory::kResource:
    case BaseDirectory::kExecutable:
      // The front end's files are inside the program; its folder is the nearest thing to both.
      return executable_dir();
    case BaseDirectory::kTemp:
      return temp_dir();
    case BaseDirectory::kAppConfig:
      return below(user_config_dir(), identifier);
    case BaseDirectory::kAppData:
    case BaseDirectory::kAppLocalData:
    case BaseDirectory::kAppLog: {
      // The log file lies in the data folder beside the database.
      auto dir = app_data_dir_for(identifier);
      if (!dir) return CommandError{"no app data dir"};
      return *dir;
    }
    case BaseDirectory::kAppCache:
      return below(xdg_dir("XDG_CACHE_HOME", ".cache"), identifier);
    case BaseDirectory::kDesktop:
      return special_dir(G_USER_DIRECTORY_DESKTOP, "desktop");
    case BaseDirectory::kFont:
      return below(xdg_dir("XDG_DATA_HOME", ".local/share"), "fonts");
    case BaseDirectory::kHome:
      return home();
    case BaseDirectory::kRuntime: {
      // The runtime folder has no default below home, so an unset or relative variable is an
      // error.
      const char* dir = std::getenv("XDG_RUNTIME_DIR");
      if (!dir || dir[0] != '/') return CommandError{"this system has no runtime folder"};
      return std::filesystem::path(dir);
    }
    case BaseDirectory::kTemplate:
      return special_dir(G_USER_DIRECTORY_TEMPLATES, "templates");
  }
  return CommandError{"unknown base directory " + std::to_string(number)};
}

}  // namespace morvane::framework
