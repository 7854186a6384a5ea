// recovery_internal.h: the pieces the recovery file is built from: key text forms, the SHA-256
// derivation, keystream and tag, and the text codecs whose error texts reach the user. Included
// only from inside src/store/.
//
// Version 2 file: "v2:" hex(salt) ":" tag ":" hex(password XOR keystream), one line, no line end.
//   D      = T100000, T0 = SHA-256(kDeriveLabel || salt || canonical key),
//            Ti = SHA-256(T(i-1) || salt)            (a plain hash chain: not PBKDF2, not HMAC)
//   block j of the keystream = SHA-256(kKeystreamLabel || D || le32(j))
//   tag    = lowercase hex of SHA-256(kTagLabel || D)
// Older file (read only): hex(SHA-256(canonical key)) ":" hex(password XOR that digest repeated).
// The labels must never change: files written under other labels cannot be read.
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/secret_string.h"

namespace morvane::store::recovery_detail {

inline constexpr std::string_view kDeriveLabel = "MORVANE-RECOVERY-KD";
inline constexpr std::string_view kKeystreamLabel = "MORVANE-RECOVERY-XOR";
inline constexpr std::string_view kTagLabel = "MORVANE-RECOVERY-VERIFY";
static_assert(kDeriveLabel.size() == 19 && kKeystreamLabel.size() == 20 && kTagLabel.size() == 23);

inline constexpr int kDeriveRounds = 100'000;  // after T0: 100,001 SHA-256 in all
inline constexpr size_t kSaltBytes = 16;
inline constexpr std::string_view kVersion2Mark = "v2:";

using Bytes = std::vector<uint8_t>;
using DerivedKey = std::array<uint8_t, crypto_hash_sha256_BYTES>;

// Zeroes a buffer that held a secret before its memory is given back.
template <class Buffer>
void wipe(Buffer& buffer) {
  if (!buffer.empty()) sodium_memzero(buffer.data(), buffer.size() * sizeof(buffer[0]));
}

// Wipes the buffer it watches when the scope ends, on every return path.
template <class Buffer>
class WipeOnExit {
 public:
  explicit WipeOnExit(Buffer& buffer) : buffer_(buffer) {}
  ~WipeOnExit() { wipe(buffer_); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  Buffer& buffer_;
};

// ---- recovery_key.cpp ----

// Bytes from the kernel's generator; "rng_failed: <system message> (os error N)" when it fails.
Result<void> fill_random(uint8_t* out, size_t size);

// The text with every "-" removed; all other characters kept.
std::string recovery_key_normalize(std::string_view text);
// The form a typed key is checked in: ASCII letters and digits only, upper-cased. No other mapping
// (an O typed for a zero stays an O).
std::string recovery_key_canonical(std::string_view typed);
// Lowercase hex SHA-256 of the text without "-", upper-cased: the older format's first field.
std::string recovery_key_digest(std::string_view text);

// ---- recovery_crypto.cpp ----

DerivedKey recovery_key_derive(std::string_view typed_key, const Bytes& salt);
Bytes recovery_keystream(const DerivedKey& d, size_t size);
// XOR with the keystream; the same call decrypts.
Bytes recovery_encrypt(const DerivedKey& d, const Bytes& data);
std::string recovery_verify_tag(const DerivedKey& d);
Bytes xor_bytes(const Bytes& a, const Bytes& b);          // as long as the shorter one
Bytes xor_with_key(const Bytes& data, const Bytes& key);  // REQUIRES: key not empty
DerivedKey sha256(std::string_view data);

// ---- recovery_text.cpp ----

std::string hex_encode(const uint8_t* data, size_t size);
inline std::string hex_encode(const Bytes& b) { return hex_encode(b.data(), b.size()); }
// Either case. "Odd number of digits", or "Invalid character 'c' at position N" (N zero-based).
Result<Bytes> hex_decode(std::string_view text);
// "invalid utf-8 sequence of N bytes from index M" / "incomplete utf-8 byte sequence from index M",
// or nothing when the bytes are valid UTF-8.
std::optional<std::string> utf8_error_text(std::string_view bytes);

// ---- recovery_file.cpp ----

// The file's whole content; fails when it cannot be read or is not valid UTF-8.
Result<std::string> read_recovery_text(const std::filesystem::path& db_path);
// A version 2 file's text for the key and the password, under a new salt.
Result<std::string> recovery_file_text(const SecretString& recovery_key, const SecretString& password);
// Puts `text` in place as the recovery file of `db_path`, through its temporary file: the two
// steps below, one after the other.
Result<void> write_recovery_text(const std::filesystem::path& db_path, std::string_view text);
// Writes `text` into the temporary file and syncs it; the recovery file itself is not touched.
Result<void> prepare_recovery_text(const std::filesystem::path& db_path, std::string_view text);
// Whether the temporary file is there and holds exactly `text`.
Result<bool> prepared_recovery_text_is(const std::filesystem::path& db_path, std::string_view text);
// Renames the temporary file over the recovery file: nothing is written, so a full disk cannot
// stop it.
Result<void> put_prepared_recovery_text_in_place(const std::filesystem::path& db_path);
bool is_version2_text(std::string_view text);

}  // namespace morvane::store::recovery_detail
