// paths.h: the framework's path resolver for per-user folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace morvane::framework {

// $XDG_DATA_HOME/<identifier> when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/<identifier>; nothing when neither can be had or the identifier is empty.
std::optional<std::filesystem::path> app_data_dir_for(std::string_view identifier);

}  // namespace morvane::framework
