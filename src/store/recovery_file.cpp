/*
 * Reads and writes the recovery file kept beside a database. Writing derives a key from the
 * recovery key and a fresh salt and encrypts the password with it. The mark, salt, tag and
 * ciphertext go to a temporary file that is synced and then renamed over the old file. Reading
 * trims the text and dispatches on the version 2 mark. Version 2 checks its tag before decrypting;
 * the older format checks a digest of the key and XORs with a pad from the key's SHA-256. Every
 * decrypted password must be valid UTF-8.
 */
#include <unistd.h>

#include <system_error>

#include "base/file.h"
#include "base/io_error.h"
#include "base/unicode_space.h"
#include "base/utf8.h"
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

// Always returns at least one piece: "a:b" gives "a","b"; "" gives one empty piece; "a::" gives
// "a","","".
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

// Lengths are compared first, then the bytes with libsodium's constant-time comparison, so
// checking a tag or digest takes the same time wherever the bytes differ.
bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The decrypted bytes are wiped whatever the outcome. Invalid UTF-8 gives "recovery_file_corrupt"
// for version 2 and the UTF-8 error's own text for the older format.
Result<SecretString> password_from_bytes(Bytes& bytes, bool older_format) {
  WipeOnExit wipe_bytes(bytes);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (auto bad = utf8_error_text(text)) return CommandError{older_format ? *bad : kCorrupt};
  return SecretString(text);
}

// After the mark, the layout is salt:tag:ciphertext in hex. Any other piece count, or a piece that
// is not valid hex, is corrupt. A tag mismatch means the key is wrong, and nothing is decrypted.
Result<SecretString> read_version2(std::string_view text, std::string_view recovery_key) {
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

// The layout is digest:ciphertext. Unlike version 2, ciphertext that fails hex decoding returns
// the decoder's own error. The pad is the SHA-256 of the canonical key, repeated over the
// ciphertext.
Result<SecretString> read_older_format(std::string_view text, std::string_view recovery_key) {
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

Result<std::string> read_recovery_text(const fs::path& db_path) {
  auto text = read_all(recovery_path_for(db_path));  // a folder in its place fails too
  if (!text.ok()) return text.error();
  if (!is_valid_utf8(*text)) return CommandError{"stream did not contain valid UTF-8"};
  return text;
}

// Leading Unicode space does not hide the mark, which matches the trimming in recovery_read.
bool is_version2_text(std::string_view text) { return trim_unicode_space(text).starts_with(kVersion2Mark); }

}  // namespace recovery_detail

// replace_extension swaps only the last extension: "a.db" gives "a.recovery" and "a.recovery.tmp".
fs::path recovery_path_for(const fs::path& db_path) { return with_extension(db_path, ".recovery"); }
fs::path recovery_tmp_path_for(const fs::path& db_path) { return with_extension(db_path, ".recovery.tmp"); }

namespace recovery_detail {

// A new random salt is drawn for each write, so the same key and password give a different file
// every time. A failed draw fails before anything is derived.
Result<std::string> recovery_file_text(const SecretString& recovery_key, const SecretString& password) {
  Bytes salt(kSaltBytes);
  auto drawn = fill_random(salt.data(), salt.size());
  if (!drawn.ok()) return drawn.error();
  DerivedKey d = recovery_key_derive(recovery_key.view(), salt);
  WipeOnExit wipe_d(d);
  Bytes plain(password.view().begin(), password.view().end());
  WipeOnExit wipe_plain(plain);
  return std::string(kVersion2Mark) + hex_encode(salt) + ":" + recovery_verify_tag(d) + ":" +
         hex_encode(recovery_encrypt(d, plain));
}

Result<void> prepare_recovery_text(const fs::path& db_path, std::string_view text) {
  // Mode 0600 requests owner-only access. fsync puts the bytes on disk before the rename can make
  // them the recovery file.
  auto fd = open_regular_for_writing(recovery_tmp_path_for(db_path), 0600);
  if (!fd.ok()) return fd.error();
  if (auto written = write_all(fd->get(), text); !written.ok()) return written.error();
  if (::fsync(fd->get()) != 0) return last_io_error();
  return fd->close();
}

Result<bool> prepared_recovery_text_is(const fs::path& db_path, std::string_view text) {
  std::error_code ec;
  // symlink_status does not follow links, so a link at the tmp path counts as present and is read
  // rather than reported absent. Only a missing tmp file gives false; an unreadable one is an
  // error.
  if (!fs::exists(fs::symlink_status(recovery_tmp_path_for(db_path), ec))) return false;
  auto prepared = read_all(recovery_tmp_path_for(db_path));
  if (!prepared.ok()) return prepared.error();
  return *prepared == text;
}

Result<void> put_prepared_recovery_text_in_place(const fs::path& db_path) {
  return rename_durably(recovery_tmp_path_for(db_path), recovery_path_for(db_path));
}

// The previous recovery file stays in place until the rename succeeds.
Result<void> write_recovery_text(const fs::path& db_path, std::string_view text) {
  if (auto prepared = prepare_recovery_text(db_path, text); !prepared.ok()) return prepared.error();
  return put_prepared_recovery_text_in_place(db_path);
}

}  // namespace recovery_detail

Result<void> recovery_write(const fs::path& db_path, const SecretString& recovery_key, const SecretString& password) {
  auto text = recovery_file_text(recovery_key, password);
  if (!text.ok()) return text.error();
  return write_recovery_text(db_path, *text);
}

Result<SecretString> recovery_read(const fs::path& db_path, const SecretString& recovery_key) {
  auto text = read_recovery_text(db_path);
  // Every read failure is reported as "no_recovery_file": a missing file, a folder, or text that
  // is not UTF-8.
  if (!text.ok()) return CommandError{kNoRecoveryFile};
  std::string_view trimmed = trim_unicode_space(*text);
  // Text without the version 2 mark is always taken as the older format.
  if (trimmed.starts_with(kVersion2Mark)) return read_version2(trimmed, recovery_key.view());
  return read_older_format(trimmed, recovery_key.view());
}

}  // namespace morvane::store
