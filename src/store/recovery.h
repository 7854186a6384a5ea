// recovery.h: the recovery key shown to the user once, and the recovery file beside each database
// that keeps the database password encrypted under a key derived from it. Version 2 files are
// written; the older format is still read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/secret_string.h"

namespace morvane::store {

// "<db stem>.recovery" beside the database, and the ".recovery.tmp" it is written through.
std::filesystem::path recovery_path_for(const std::filesystem::path& db_path);
std::filesystem::path recovery_tmp_path_for(const std::filesystem::path& db_path);

// 19 characters, four groups of four from A-Z without I and O, then 2-9. "rng_failed: ..." on failure.
Result<SecretString> recovery_key_generate();

// Writes the version 2 file under a new salt; the previous file stays until the rename succeeds.
Result<void> recovery_write(const std::filesystem::path& db_path, const SecretString& recovery_key,
                            const SecretString& password);

// The stored password, or "no_recovery_file", "recovery_file_corrupt", "recovery_key_wrong", or a
// decoder's text for an older-format file.
Result<SecretString> recovery_read(const std::filesystem::path& db_path, const SecretString& recovery_key);

}  // namespace morvane::store
