// export_file.h: how the CSV and JSON exports reach the path the user chose: through a
// ReplacementFile (base/replacement_file.h), so a failed export never destroys an earlier file of
// that name, never leaves a part of one, and never writes into anything but a regular file.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace morvane::finance {

// The whole content replaces (or creates) `target`. Fails with "Datei konnte nicht geschrieben
// werden: " and the system's error text ("Not a regular file" for a pipe, device or socket).
Result<void> write_export_file(const std::filesystem::path& target, std::string_view content);

}  // namespace morvane::finance
