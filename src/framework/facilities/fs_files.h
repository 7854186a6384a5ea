// fs_files.h: the file operations behind the file commands, on paths the scope has let through.
// Errors carry the system's reason.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/result.h"

namespace morvane::framework {

Result<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& path);

struct WriteOptions {
  bool append = false;
  bool create = true;       // a missing file is created
  bool create_new = false;  // the file must not exist yet
  std::optional<mode_t> mode;
};

// Without `append` the file is replaced whole: the bytes go to a new file beside it, which then
// takes its place, so a failed write leaves the old content as it was. A new file gets the usual
// mode (0666 less the umask) unless `mode` says otherwise.
Result<void> write_whole_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                              const WriteOptions& options);

// Writes all of `bytes` to `fd`.
Result<void> write_all(int fd, const std::vector<uint8_t>& bytes, const std::filesystem::path& path);

// Creates the folder; with `recursive` also its missing parents, and an existing folder is fine.
Result<void> make_directory(const std::filesystem::path& path, bool recursive, std::optional<mode_t> mode);

}  // namespace morvane::framework
