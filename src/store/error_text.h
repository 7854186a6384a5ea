// error_text.h: how failures of the file system become the error texts that commands return.
// Database failures already carry their display text (db.h); JSON failures carry theirs (json/).
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "base/io_error.h"
#include "base/result.h"

namespace morvane::store {

// "Datei konnte nicht geschrieben werden: " followed by io_error_text, or by the text of a failure
// that already holds it.
CommandError write_error_text(const std::error_code& error);
CommandError write_error_text(const CommandError& io_failure);

// A database failure of db_migrate's re-opened file: its own text is dropped.
inline CommandError migration_failed_text(const CommandError&) { return CommandError{"migration_failed"}; }

// The path as UTF-8 text, byte sequences that are not UTF-8 replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace morvane::store
