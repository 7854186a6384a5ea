/*
 * Writes, reads and empties the plain-text log that sits beside the active database. log_write
 * rotates an oversized log and then appends one line in a single write. log_get reads the whole
 * current log and returns its last lines. log_clear empties it and deletes the rotated copies. The
 * three commands that take DbState hold `db_path` only for their own call.
 */
#include "store/log.h"

#include <fcntl.h>

#include <system_error>
#include <vector>

#include "base/file.h"
#include "base/utf8.h"
#include "store/clock.h"
#include "store/db_state.h"
#include "store/error_text.h"

namespace morvane::store {
namespace fs = std::filesystem;

// Every profile's database lies in the same folder, so they all share this one log.
fs::path log_path_for(const fs::path& db_path) { return db_path.parent_path() / "morvane.log"; }

namespace {

// For example, "morvane.log" with ".log.1" becomes "morvane.log.1".
fs::path with_extension(fs::path p, const char* ext) {
  p.replace_extension(ext);
  return p;
}

void rotate_if_needed(const fs::path& log) {
  std::error_code ec;
  auto size = fs::file_size(log, ec);
  // A log that is missing or cannot be measured is left alone.
  if (ec || size <= kLogRotateBytes) return;
  fs::path first = with_extension(log, ".log.1");
  fs::path second = with_extension(log, ".log.2");
  // Renaming overwrites an existing .log.2, so at most two old logs are kept; rename errors are
  // ignored.
  if (fs::exists(fs::symlink_status(first, ec))) fs::rename(first, second, ec);
  fs::rename(log, first, ec);
}

}  // namespace

void log_write(const fs::path& db_path, std::string_view level, std::string_view source, std::string_view message) {
  try {
    fs::path log = log_path_for(db_path);
    rotate_if_needed(log);
    std::string line;
    line.reserve(40 + level.size() + source.size() + message.size());
    // Appended piece by piece: `"[" + text` trips a false -Wrestrict of GCC 12 in release builds.
    line += '[';
    line += format_local(clock_now(), "%Y-%m-%d %H:%M:%S");
    line += "] [";
    line += level;
    line += "] [";
    line += source;
    line += "] ";
    line += message;
    line += "\n";
    // One append write of the whole line, so lines of concurrent writers never interleave.
    auto fd = open_file(log, O_WRONLY | O_CREAT | O_APPEND, 0600);
    // A failed write is dropped, like every other logging error.
    if (fd.ok()) (void)write_all(fd->get(), line);
  } catch (...) {
    // Logging never fails an operation.
  }
}

Result<void> log_frontend(DbState& state, const std::string& level, const std::string& source,
                          const std::string& message) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  log_write(**path, level, source, message);
  return success();
}

Result<std::string> log_get(DbState& state, std::optional<uint64_t> lines) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  fs::path log = log_path_for(**path);
  std::error_code ec;
  // A missing log reads as empty text, not as an error.
  if (!fs::exists(fs::status(log, ec))) return std::string();
  // Read through the system calls, so that every failure, a folder in the file's place included,
  // comes back with the system's own text instead of as an empty log.
  auto read = read_all(log);
  if (!read.ok()) return read.error();
  const std::string& text = *read;
  // A single invalid byte fails the whole read rather than returning a partial log.
  if (!is_valid_utf8(text)) return CommandError{"stream did not contain valid UTF-8"};

  std::vector<std::string_view> all;
  std::string_view rest(text);
  // A trailing "\n" adds no empty last line, and a "\r" before it is dropped: "a\r\nb\n" gives "a"
  // and "b".
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    if (nl == std::string_view::npos) {
      all.push_back(rest);
      break;
    }
    std::string_view line = rest.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    all.push_back(line);
    rest.remove_prefix(nl + 1);
  }
  uint64_t keep = lines.value_or(200);
  // For 500 lines and keep 200, start is 300; lines = 0 gives the empty text.
  size_t start = all.size() > keep ? all.size() - static_cast<size_t>(keep) : 0;
  std::string out;
  for (size_t i = start; i < all.size(); ++i) {
    if (i > start) out += '\n';
    out += all[i];
  }
  return out;
}

Result<void> log_clear(DbState& state) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  fs::path log = log_path_for(**path);
  std::error_code ec;
  // The log is truncated only when it exists, so clearing never creates one.
  if (fs::exists(fs::symlink_status(log, ec))) {
    auto fd = open_file(log, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!fd.ok()) return fd.error();
  }
  for (const char* ext : {".log.1", ".log.2"}) {
    fs::path rotated = with_extension(log, ext);
    if (fs::exists(fs::symlink_status(rotated, ec))) fs::remove(rotated, ec);
  }
  return success();
}

}  // namespace morvane::store
