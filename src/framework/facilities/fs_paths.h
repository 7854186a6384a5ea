// fs_paths.h: turning the path a front end names into the file to touch, through the scope.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "base/result.h"
#include "framework/facilities/fs_scope.h"
#include "framework/invocation.h"

namespace morvane::framework {

// The file named by `args.path` (an absolute path or a "file:" URL; with `options.baseDir` a path
// inside that base folder), when the scope lets the front end reach it.
Result<std::filesystem::path> scoped_path(const Invocation& invocation, const nlohmann::json& args,
                                          const nlohmann::json& options, const FsScope& scope,
                                          std::string_view identifier);

// "<what> <path> failed: <reason>"
CommandError file_error(std::string_view what, const std::filesystem::path& path, std::string_view reason);

}  // namespace morvane::framework
