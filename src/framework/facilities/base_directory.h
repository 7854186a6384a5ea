// base_directory.h: the user's and the application's folders that a front end names by number
// (a path's base folder in the path and file commands), resolved by the XDG rules.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace morvane::framework {

enum class BaseDirectory : int64_t {
  kAudio = 1,
  kCache,
  kConfig,
  kData,
  kLocalData,
  kDocument,
  kDownload,
  kPicture,
  kPublic,
  kVideo,
  kResource,
  kTemp,
  kAppConfig,
  kAppData,
  kAppLocalData,
  kAppCache,
  kAppLog,
  kDesktop,
  kExecutable,
  kFont,
  kHome,
  kRuntime,
  kTemplate,
};

// The folder `number` stands for; fails for an unknown number and for a folder this system does
// not have. `identifier` names the application's own folders.
Result<std::filesystem::path> resolve_base_directory(int64_t number, std::string_view identifier);

// $XDG_CONFIG_HOME, else ~/.config (the folder the autostart entries live below).
Result<std::filesystem::path> user_config_dir();

}  // namespace morvane::framework
