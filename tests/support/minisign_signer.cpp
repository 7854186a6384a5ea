/*
 * Builds minisign-format public keys and signature files from an Ed25519 key pair that libsodium
 * makes in the constructor. public_key and signature_file each assemble the lines of the file as
 * text and return the Base64 of the whole, with the key or signature line itself Base64 inside it.
 * Both sign overloads and sign_with_swapped_comment go through signature_file, so every signature
 * carries the same key id as the public key.
 */
#include "support/minisign_signer.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace morvane::testing_support {

std::string base64(std::span<const uint8_t> bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  // sodium_base64_encoded_len counts the terminating NUL, so trimming to strlen drops it and
  // leaves only the encoded characters.
  out.resize(std::strlen(out.c_str()));
  return out;
}

MinisignSigner::MinisignSigner() {
  // sodium_init returns 1 when libsodium is already started, so only a negative result fails.
  if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
  crypto_sign_keypair(public_.data(), secret_.data());
  randombytes_buf(key_id_.data(), key_id_.size());
}

std::string MinisignSigner::public_key() const {
  // The key line is two algorithm bytes, the 8-byte key id, then the 32-byte public key.
  std::vector<uint8_t> line = {'E', 'd'};
  line.insert(line.end(), key_id_.begin(), key_id_.end());
  line.insert(line.end(), public_.begin(), public_.end());
  return base64("untrusted comment: minisign public key for tests\n" + base64(line) + "\n");
}

std::string MinisignSigner::signature_file(std::span<const uint8_t> message, Algorithm algorithm,
                                           const std::string& comment, const std::string& shown_comment) const {
  std::array<uint8_t, 64> signature{};
  std::vector<uint8_t> line;
  // Prehashed signs the 64-byte BLAKE2b hash of the message and is tagged "ED"; legacy signs the
  // message bytes themselves and is tagged "Ed".
  if (algorithm == Algorithm::kPrehashed) {
    std::array<uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
    crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(), secret_.data());
    line = {'E', 'D'};
  } else {
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secret_.data());
    line = {'E', 'd'};
  }
  line.insert(line.end(), key_id_.begin(), key_id_.end());
  line.insert(line.end(), signature.begin(), signature.end());
  // The global signature covers the 64 signature bytes followed by the comment text; since the
  // file shows shown_comment instead, a differing shown_comment yields a global signature that
  // does not match the line written.
  std::vector<uint8_t> global_message(signature.begin(), signature.end());
  global_message.insert(global_message.end(), comment.begin(), comment.end());
  std::array<uint8_t, 64> global{};
  crypto_sign_detached(global.data(), nullptr, global_message.data(), global_message.size(), secret_.data());
  return base64("untrusted comment: signature from a test key\n" + base64(line) +
                "\ntrusted comment: " + shown_comment + "\n" + base64(global) + "\n");
}

std::string MinisignSigner::sign(std::span<const uint8_t> message, Algorithm algorithm,
                                 const std::string& trusted_comment) const {
  return signature_file(message, algorithm, trusted_comment, trusted_comment);
}

std::string MinisignSigner::sign(const std::string& message, Algorithm algorithm) const {
  return sign(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(message.data()), message.size()), algorithm);
}

std::string MinisignSigner::sign_with_swapped_comment(std::span<const uint8_t> message) const {
  // The global signature is made over the 1700000000 timestamp while the file shows 1800000000.
  return signature_file(message, Algorithm::kPrehashed, "timestamp:1700000000", "timestamp:1800000000");
}

}  // namespace morvane::testing_support
