// log.h: the plain-text log "morvane.log" beside the active database. Logging never makes an
// operation fail; log_write swallows its own errors and may run on any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace morvane::store {

struct DbState;

inline constexpr std::uintmax_t kLogRotateBytes = 1'000'000;

std::filesystem::path log_path_for(const std::filesystem::path& db_path);

// Appends "[local time] [level] [source] message\n", rotating a log above 1,000,000 bytes first.
void log_write(const std::filesystem::path& db_path, std::string_view level, std::string_view source,
               std::string_view message);

Result<void> log_frontend(DbState& state, const std::string& level, const std::string& source,
                          const std::string& message);
// The last `lines` lines (200 when absent) of the current log, joined by "\n".
Result<std::string> log_get(DbState& state, std::optional<uint64_t> lines);
Result<void> log_clear(DbState& state);

}  // namespace morvane::store
