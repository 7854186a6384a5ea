/*
 * Writes a database failure that a read's reply hides to the log as an ERROR line under the
 * command's name, but only when a database path was captured beforehand.
 */
#include "finance/failure_log.h"

#include "finance/text_rules.h"
#include "store/log.h"

namespace morvane::finance {

std::optional<std::filesystem::path> log_path_of(store::DbState& state) {
  auto path = store::active_db_path(state);
  if (!path.ok()) return std::nullopt;
  return std::move(*path);
}

void log_hidden_failure(const std::optional<std::filesystem::path>& db_path, std::string_view command,
                        const CommandError& error) {
  // With no path nothing is written; the error text passes through without_control_chars before it
  // is logged.
  if (db_path) store::log_write(*db_path, "ERROR", command, without_control_chars(error.text));
}

}  // namespace morvane::finance
