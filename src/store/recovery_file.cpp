#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/utf8.h"
#include "store/durable_file.h"
#include "store/error_text.h"
#include "store/recovery.h"
#include "store/recovery_internal.h"

namespace morvane::store {
namespace fs = std::filesystem;
using namespace recovery_detail;

namespace {

constexpr const char* kNoRecoveryFile = "no_recovery_file";
constexpr const char* kCorrupt = "recovery_file_corrupt";
constexpr const char* kKeyWrong = "recovery_key_wrong";

fs::path with_extension(fs::path p, const char* extension) {
  p.replace_extension(extension);
  return p;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t from = 0;
  while (true) {
    size_t at = text.find(separator, from);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(from));
      return pieces;
    }
    pieces.push_back(text.substr(from, at - from));
    from = at + 1;
  }
}

bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

Result<std::string> password_from_bytes(Bytes& bytes, bool older_format) {
  WipeOnExit wipe_bytes(bytes);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (auto bad = utf8_error_text(text)) return CommandError{older_format ? *bad : kCorrupt};
  return std::string(text);
}

Result<std::string> read_version2(std::string_view text, std::string_view recovery_key) {
  auto pieces = split(text.substr(kVersion2Mark.size()), ':');
  if (pieces.size() != 3) return CommandError{kCorrupt};
  auto salt = hex_decode(pieces[0]);
  if (!salt.ok()) return CommandError{kCorrupt};
  auto encrypted = hex_decode(pieces[2]);
  if (!encrypted.ok()) return CommandError{kCorrupt};
  DerivedKey d = recovery_key_derive(recovery_key, *salt);
  WipeOnExit wipe_d(d);
  if (!same_text(recovery_verify_tag(d), pieces[1])) return CommandError{kKeyWrong};
  Bytes password = recovery_encrypt(d, *encrypted);
  return password_from_bytes(password, false);
}

Result<std::string> read_older_format(std::string_view text, std::string_view recovery_key) {
  auto pieces = split(text, ':');
  if (pieces.size() != 2) return CommandError{kCorrupt};
  std::string key = recovery_key_canonical(recovery_key);
  WipeOnExit wipe_key(key);
  if (!same_text(recovery_key_digest(key), pieces[0])) return CommandError{kKeyWrong};
  auto encrypted = hex_decode(pieces[1]);
  if (!encrypted.ok()) return encrypted.error();
  DerivedKey digest = sha256(key);
  WipeOnExit wipe_digest(digest);
  Bytes password = xor_with_key(*encrypted, Bytes(digest.begin(), digest.end()));
  return password_from_bytes(password, true);
}

}  // namespace

namespace recovery_detail {

std::optional<std::string> read_recovery_text(const fs::path& db_path) {
  int fd = ::open(recovery_path_for(db_path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {  // a folder in its place fails here, not at open
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

bool is_version2_text(std::string_view text) { return trim_white_space(text).starts_with(kVersion2Mark); }

}  // namespace recovery_detail

fs::path recovery_path_for(const fs::path& db_path) { return with_extension(db_path, ".recovery"); }
fs::path recovery_tmp_path_for(const fs::path& db_path) { return with_extension(db_path, ".recovery.tmp"); }

Result<void> recovery_write(const fs::path& db_path, std::string_view recovery_key, std::string_view password) {
  Bytes salt(kSaltBytes);
  auto drawn = fill_random(salt.data(), salt.size());
  if (!drawn.ok()) return drawn.error();
  DerivedKey d = recovery_key_derive(recovery_key, salt);
  WipeOnExit wipe_d(d);
  Bytes plain(password.begin(), password.end());
  WipeOnExit wipe_plain(plain);
  std::string content = std::string(kVersion2Mark) + hex_encode(salt) + ":" + recovery_verify_tag(d) + ":" +
                        hex_encode(recovery_encrypt(d, plain));
  auto written = write_durable_file(recovery_tmp_path_for(db_path), content, 0600);
  if (!written.ok()) return written.error();
  std::error_code ec;
  fs::rename(recovery_tmp_path_for(db_path), recovery_path_for(db_path), ec);
  if (ec) return io_error(ec);
  return success();
}

Result<std::string> recovery_read(const fs::path& db_path, std::string_view recovery_key) {
  auto text = read_recovery_text(db_path);
  if (!text) return CommandError{kNoRecoveryFile};
  std::string_view trimmed = trim_white_space(*text);
  if (trimmed.starts_with(kVersion2Mark)) return read_version2(trimmed, recovery_key);
  return read_older_format(trimmed, recovery_key);
}

}  // namespace morvane::store
