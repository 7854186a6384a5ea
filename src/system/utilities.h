// utilities.h: how the front end reaches the operating system: a stable device identifier,
// whole-file reads and writes at paths it chooses, opening a URL with the desktop's handler, and
// the white-space stripping that the Base64 writer shares with the statement import. None of them
// touches the database or any managed state; all are safe on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/file.h"
#include "base/result.h"

namespace morvane::system {

// The name the front end chooses platform behaviour by. This build runs on Linux and says so.
inline constexpr const char* kPlatformName = "linux";
inline std::string app_platform() { return kPlatformName; }

// SHA-256 of "host:user" as 64 lower-case hex digits, computed afresh on every call. The user is
// USERNAME, else USER, else "unknown" (a variable that is not valid UTF-8 counts as unset); the
// host is the system's host name (invalid UTF-8 replaced by U+FFFD), else "unknown".
std::string api_device_id();
std::string device_id_of(std::string_view host, std::string_view user);

// Paths and the URL reach the system as C strings, so one holding a NUL is refused with the
// system's invalid-argument text rather than cut short at the NUL.
//
// Only regular files are read and written (base/file.h): a pipe, a device or a socket is refused
// with "Not a regular file" without waiting on it, and a read stops at kReadLimitBytes.

inline constexpr size_t kReadLimitBytes = kWholeFileReadLimit;  // 64 MiB; the reply is about four times that
inline constexpr const char* kOwnStreamText = "Not written: the file is this program's own input or output";

// The whole file; errors as "Datei konnte nicht gelesen werden: " + the system's error text, or
// "Not a regular file", or "File too large (more than 67108864 bytes)".
Result<std::vector<uint8_t>> read_binary_file(const std::string& path);

// Creates or replaces the file `path` with `data`. The bytes go to a new file beside it that
// replaces it only once whole and synced (base/replacement_file.h), so a failed write (a full
// disk) leaves the old file as it was and nothing beside it; no folder is created. Errors are the
// system's error text unchanged. The file behind the program's own standard input, output or
// error is refused (kOwnStreamText): bytes written into the console's output would read as
// replies.
Result<void> write_binary_file(const std::string& path, const std::vector<uint8_t>& data);

// Decodes standard Base64 (white space ignored, the first "=" ends the data, padding optional)
// and writes the bytes as write_binary_file does. A character outside the alphabet fails with
// "Invalid base64 char: " + that character, before any file is opened.
Result<void> write_base64_file(const std::string& path, const std::string& base64_data);
Result<std::vector<uint8_t>> decode_base64(std::string_view text);

// Starts "xdg-open" with `url` as its one argument, no shell between, and returns without
// waiting; the child is reaped in the background. Fails with the system's error text when the
// handler cannot be started.
Result<void> open_external_url(const std::string& url);

// A copy without the 25 characters of the Unicode White_Space property; everything else stays.
std::string strip_whitespace(std::string_view text);

}  // namespace morvane::system
