/*
 * Helpers the front end uses to reach the operating system: a device identifier hashed from host
 * and user name, whole-file reads and writes, decoding Base64 into a file, opening a URL, and
 * stripping white space. write_base64_file strips white space first, then decodes, then hands the
 * bytes to write_binary_file. write_binary_file refuses the file behind this process's own
 * standard streams before it calls replace_whole_file. Nothing is cached: the environment and the
 * host name are read afresh on every call.
 */
#include "system/utilities.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "base/detached_process.h"
#include "base/file.h"
#include "base/io_error.h"
#include "base/replacement_file.h"
#include "base/unicode_space.h"
#include "base/utf8.h"

namespace morvane::system {
namespace {

// A variable that is set but not valid UTF-8 comes back as nullptr, so callers fall back exactly
// as if it were unset.
const char* env_text(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && is_valid_utf8(value) ? value : nullptr;
}

std::string host_name() {
  std::array<char, 256> buffer{};
  // Passing one byte less than the zero-filled buffer keeps a terminating NUL even if a long name
  // is cut without one. A failing call yields "unknown".
  if (::gethostname(buffer.data(), buffer.size() - 1) != 0) return "unknown";
  return utf8_lossy(buffer.data());
}

// True when `path` is the regular file behind this process's standard input, output or error:
// the console's replies may go there, and bytes written into it would read as replies. (Any other
// kind of file is refused as not regular.)
bool is_own_standard_stream(const std::string& path) {
  struct stat target {};
  // A path that does not exist or is not a regular file gives false here, which leaves the refusal
  // to replace_whole_file.
  if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return false;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    // Matching device and inode catches the same file under any name, such as a hard link or a
    // relative path. A stream whose fstat fails is simply skipped.
    if (::fstat(fd, &stream) == 0 && stream.st_dev == target.st_dev && stream.st_ino == target.st_ino) return true;
  }
  return false;
}

}  // namespace

// Hashes "host:user", so host "box" and user "u" hash the seven bytes "box:u". The result is 64
// hex digits.
std::string device_id_of(std::string_view host, std::string_view user) {
  std::string input;
  input.reserve(host.size() + 1 + user.size());
  input += host;
  input += ':';
  input += user;
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(input.data()), input.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  // sodium_bin2hex needs room for 64 digits plus a NUL, which is why the buffer has 65 bytes. The
  // NUL is left out of the returned string.
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string(hex, crypto_hash_sha256_BYTES * 2);
}

std::string api_device_id() {
  // USERNAME takes precedence over USER; when both are unusable the user becomes "unknown".
  const char* user = env_text("USERNAME");
  if (user == nullptr) user = env_text("USER");
  return device_id_of(host_name(), user != nullptr ? user : "unknown");
}

Result<std::vector<uint8_t>> read_binary_file(const std::string& path) {
  auto bytes = read_all_bytes(path, kReadLimitBytes);
  // Only the error text is rewritten, with a German prefix; the bytes on success pass through
  // unchanged.
  if (!bytes.ok()) return CommandError{"Datei konnte nicht gelesen werden: " + bytes.error().text, ErrorKind::kIo};
  return bytes;
}

Result<void> write_binary_file(const std::string& path, const std::vector<uint8_t>& data) {
  // A path holding a NUL skips this check, because c_str() would stop at the NUL and stat a
  // different file. replace_whole_file then refuses such a path.
  if (path.find('\0') == std::string::npos && is_own_standard_stream(path)) {
    return CommandError{kOwnStreamText, ErrorKind::kIo};
  }
  // Views the bytes as characters without building a second buffer.
  return replace_whole_file(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

Result<std::vector<uint8_t>> decode_base64(std::string_view text) {
  std::vector<uint8_t> bytes;
  // Three bytes for every four characters, plus room for the two bytes a trailing partial group
  // can add.
  bytes.reserve(text.size() / 4 * 3 + 2);
  uint32_t group = 0;  // the sextets of the current group, most significant first
  int count = 0;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t sextet;
    if (c >= 'A' && c <= 'Z') {
      sextet = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      sextet = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      sextet = c - '0' + 52;
    } else if (c == '+') {
      sextet = 62;
    } else if (c == '/') {
      sextet = 63;
    } else if (c == '=') {
      break;  // the data ends here; what follows is not looked at
    } else {
      // The whole UTF-8 sequence is quoted so the message shows the character the user typed. A
      // byte that starts no valid sequence (length 0) is quoted alone.
      size_t length = utf8_sequence_length(text, i);
      return CommandError{"Invalid base64 char: " + std::string(text.substr(i, length == 0 ? 1 : length))};
    }
    ++i;
    // Example: "AAAB" gives the sextets 0, 0, 0 and 1, so group becomes 1 and yields the bytes 0,
    // 0 and 1.
    group = (group << 6) | sextet;
    if (++count == 4) {
      bytes.push_back(static_cast<uint8_t>(group >> 16));
      bytes.push_back(static_cast<uint8_t>(group >> 8));
      bytes.push_back(static_cast<uint8_t>(group));
      group = 0;
      count = 0;
    }
  }
  // A partial group keeps only its whole bytes; its leftover low bits are dropped unchecked.
  if (count == 2) {
    bytes.push_back(static_cast<uint8_t>(group >> 4));
  } else if (count == 3) {
    bytes.push_back(static_cast<uint8_t>(group >> 10));
    bytes.push_back(static_cast<uint8_t>(group >> 2));
  }
  return bytes;
}

Result<void> write_base64_file(const std::string& path, const std::string& base64_data) {
  // Stripping first means line breaks in pasted Base64 never reach the "Invalid base64 char"
  // branch.
  auto bytes = decode_base64(strip_whitespace(base64_data));
  // A decoding error returns here, before any file is looked at.
  if (!bytes.ok()) return bytes.error();
  return write_binary_file(path, bytes.value());
}

Result<void> open_external_url(const std::string& url) { return start_detached("xdg-open", url); }

std::string strip_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // chars holds the bytes of one character; cp is empty when those bytes are not valid UTF-8.
  for_each_char(text, [&](std::string_view chars, std::optional<uint32_t> cp) {
    if (!cp || !is_unicode_white_space(*cp)) out += chars;  // a byte that is not UTF-8 stays
  });
  return out;
}

}  // namespace morvane::system
