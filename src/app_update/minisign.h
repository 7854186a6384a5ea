// minisign.h: checking an update package against the updater's public key, in minisign's format.
// Both keys and signatures travel as Base64 of their whole file text (comment line and key line;
// untrusted comment, signature, trusted comment and global signature). A signature is Ed25519
// over the package ("Ed", legacy) or over its BLAKE2b-512 hash ("ED", prehashed); the global
// signature covers the signature and the trusted comment, so neither can be swapped.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace morvane::app_update {

struct MinisignPublicKey {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the signature covers BLAKE2b-512 of the message
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<uint8_t, 64> global_signature{};
};

// Each fails with a short English reason when the text does not parse.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_file);
Result<MinisignSignature> parse_minisign_signature(std::string_view base64_file);

// Succeeds only when the key ids agree and both signatures verify.
Result<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                             std::span<const uint8_t> message);

// The three steps together.
Result<void> verify_minisign(std::string_view public_key_base64, std::string_view signature_base64,
                             std::span<const uint8_t> message);

}  // namespace morvane::app_update
