// durable_file.h: writing a whole small file so that it is on disk before the caller renames it
// into place; a crash then leaves the old file or the new one, never a part of either.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace morvane::store {

// Creates or truncates `path` with `mode`, writes all of `content` and syncs it. Failures are the
// system's error text (io_error_text).
Result<void> write_durable_file(const std::filesystem::path& path, std::string_view content, mode_t mode);

}  // namespace morvane::store
