/*
 * Decides whether a path is in reach. Allowed files and folders are stored resolved under a mutex,
 * and check resolves the asked path the same way before comparing it element by element with the
 * data folder, the folders and the files.
 */
#include "framework/facilities/fs_scope.h"

namespace morvane::framework {
namespace {

std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
  // A path that cannot be resolved is still compared, in its lexical form.
  if (ec) real = path.lexically_normal();
  if (!real.has_filename() && real.has_relative_path()) real = real.parent_path();  // "/a/b/" is "/a/b"
  return real;
}

// With folder "/srv/data", "/srv/data/x" is inside but "/srv/data2/x" is not, because "data" and
// "data2" are different elements.
bool inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

std::string outside_scope_text(const std::filesystem::path& path) {
  return "access to " + path.string() +
         " is not allowed: only the data folder and the files and folders picked in a file dialog can be reached";
}

FsScope::FsScope(std::optional<std::filesystem::path> data_dir) : data_dir_(std::move(data_dir)) {}

void FsScope::allow_file(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Resolved once, when allowed; a path allowed twice is stored twice.
  files_.push_back(resolved(path));
}

void FsScope::allow_folder(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  folders_.push_back(resolved(path));
}

Result<std::filesystem::path> FsScope::check(const std::filesystem::path& path) const {
  if (!path.is_absolute()) return CommandError{outside_scope_text(path)};
  const std::filesystem::path real = resolved(path);
  // The data folder may not exist yet or be reached through a link: it is resolved each time.
  if (data_dir_ && inside(real, resolved(*data_dir_))) return real;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& folder : folders_) {
    if (inside(real, folder)) return real;
  }
  for (const auto& file : files_) {
    // A picked file matches only itself, never anything beneath it.
    if (real == file) return real;
  }
  return CommandError{outside_scope_text(path)};
}

}  // namespace morvane::framework
