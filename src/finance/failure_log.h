// failure_log.h: the reads whose replies hide a database failure (an empty list, null, "not a
// duplicate") still write it to the log, level ERROR, the command as the source. The database
// path for the line is copied before the body takes the connection, as the lock order asks.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "store/db_state.h"

namespace morvane::finance {

// The active database path, or none when its mutex is poisoned (the line is then not written).
std::optional<std::filesystem::path> log_path_of(store::DbState& state);

void log_hidden_failure(const std::optional<std::filesystem::path>& db_path, std::string_view command,
                        const CommandError& error);

}  // namespace morvane::finance
