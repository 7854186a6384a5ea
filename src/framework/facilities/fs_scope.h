// fs_scope.h: which paths the front end's file commands may reach. Only the application's data
// folder (with everything inside it) and what the user picked in an open or save dialog during
// this run: a picked file, or a picked folder with everything inside it. Nothing else, whatever
// the front end asks for: a page script must not reach the user's other files.
//
// Paths are compared after symbolic links are resolved, so a link inside an allowed folder that
// points elsewhere leads nowhere. Safe from any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "base/result.h"

namespace morvane::framework {

class FsScope {
 public:
  explicit FsScope(std::optional<std::filesystem::path> data_dir);

  void allow_file(const std::filesystem::path& path);
  void allow_folder(const std::filesystem::path& path);

  // The path to use (absolute, links resolved) when `path` lies in the scope, else the refusal.
  // REQUIRES: `path` is absolute.
  Result<std::filesystem::path> check(const std::filesystem::path& path) const;

 private:
  std::optional<std::filesystem::path> data_dir_;
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> files_;
  std::vector<std::filesystem::path> folders_;
};

// The refusal's text for `path`.
std::string outside_scope_text(const std::filesystem::path& path);

}  // namespace morvane::framework
