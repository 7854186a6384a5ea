/*
 * Copies every profile database in a data folder into that database's own backups folder before an
 * update is installed. All copies in one run share one time-stamped name. After each copy, that
 * folder's pre-update copies are pruned to the two newest. Only valid UTF-8 names that match the
 * profile pattern are copied. The two error mappers write a log line through store::log_write and
 * return the error with a prefix for the command.
 */
#include "app_update/pre_update_backup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/io_error.h"
#include "base/utf8.h"
#include "store/backups.h"
#include "store/clock.h"
#include "store/log.h"

namespace morvane::app_update {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPreUpdateSuffix = "-preupdate.sqlite";
constexpr size_t kKeptCopies = 2;

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Removes all but the newest two pre-update copies; the time stamp after the common prefix makes
// descending name order newest first. Failures only leave a copy more behind.
void prune_pre_update_copies(const fs::path& folder) {
  // A folder that cannot be listed, or a listing that fails midway, just ends pruning with the
  // names gathered so far.
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (!is_valid_utf8(name)) continue;
    if (name.rfind(store::kBackupPrefix, 0) == 0 && ends_with(name, kPreUpdateSuffix)) names.push_back(name);
  }
  // The stamp has fixed width and zero padding ("%Y-%m-%d_%H%M%S"), so descending string order is
  // newest first.
  std::sort(names.begin(), names.end(), std::greater<>());
  for (size_t i = kKeptCopies; i < names.size(); ++i) {
    fs::path victim = folder / names[i];
    std::error_code ignored;
    // symlink_status keeps links from being followed, so only regular files are removed; links and
    // folders with matching names stay.
    if (fs::is_regular_file(fs::symlink_status(victim, ignored))) fs::remove(victim, ignored);
  }
}

void log_update_line(const fs::path& db_path, const std::string& message) {
  store::log_write(db_path, "INFO", "update", message);
}

}  // namespace

// "finanz_p12.sqlite" matches. "finanz_p.sqlite" fails the length check because it has no digits,
// and "finanz_p1a.sqlite" fails the digit check.
bool is_profile_database_name(std::string_view name) {
  if (name == "finanz.sqlite") return true;
  constexpr std::string_view kPrefix = "finanz_p";
  constexpr std::string_view kSuffix = ".sqlite";
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
      !ends_with(name, kSuffix))
    return false;
  std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Result<size_t> backup_databases_before_update(const fs::path& data_dir) {
  // One stamp for the whole run gives every profile's copy the same name.
  std::string stamp = store::format_local(store::clock_now(), "%Y-%m-%d_%H%M%S");
  std::error_code ec;
  fs::directory_iterator it(data_dir, ec);
  if (ec) return io_error(ec);
  std::vector<fs::path> databases;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return io_error(ec);
    std::error_code entry_error;
    // is_regular_file follows links. An entry whose type cannot be read is skipped instead of
    // failing the run.
    if (!it->is_regular_file(entry_error) || entry_error) continue;  // links followed; unreadable ones skipped
    std::string name = it->path().filename().string();
    if (is_valid_utf8(name) && is_profile_database_name(name)) databases.push_back(it->path());
  }
  // Sorting fixes the copy order, so which databases were copied before a failure is predictable.
  std::sort(databases.begin(), databases.end());

  std::string copy_name = std::string(store::kBackupPrefix) + stamp + std::string(kPreUpdateSuffix);
  for (const fs::path& database : databases) {
    fs::path folder = store::backups_dir(database);
    // overwrite_existing means a second run within the same second replaces that copy. On failure,
    // ec is set and the error is returned at once.
    if (!fs::copy_file(database, folder / copy_name, fs::copy_options::overwrite_existing, ec)) return io_error(ec);
    prune_pre_update_copies(folder);
  }
  return databases.size();
}

CommandError on_update_backup_error(const CommandError& error, const fs::path& db_path) {
  log_update_line(db_path, "Sicherung vor Update fehlgeschlagen: " + error.text);
  return CommandError{"update_backup_failed:" + error.text};
}

// Same shape as the backup mapping, with its own log text and prefix.
CommandError on_update_install_error(const CommandError& error, const fs::path& db_path) {
  log_update_line(db_path, "Installation fehlgeschlagen: " + error.text);
  return CommandError{"update_install_failed:" + error.text};
}

}  // namespace morvane::app_update
