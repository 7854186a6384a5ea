/*
 * Parses minisign public key and signature files, each passed as Base64 of its whole text, and
 * checks a package with libsodium. file_lines decodes the text and splits it into lines. The two
 * parsers check the line count, the comment prefixes and the binary layout of each decoded line,
 * then copy the parts into fixed-size arrays. verify_minisign checks that the key ids match, then
 * the package signature (over the raw bytes or their BLAKE2b-512 hash), then the global signature
 * over the signature and trusted comment. Every check must pass.
 */
#include "app_update/minisign.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

#include "framework/base64.h"

namespace morvane::app_update {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// sodium_init runs once, through a function-local static, and its result is cached, so a failed
// start keeps failing. Its result of 1 for an already started library still counts as ready.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The lines of a decoded file, without line ends; empty lines at the end are dropped.
std::optional<std::vector<std::string>> file_lines(std::string_view base64_file) {
  auto bytes = framework::base64_decode(base64_file);
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  std::vector<std::string> lines;
  size_t start = 0;
  // The "<=" bound lets text after the last line feed, or an empty text, become a line of its own.
  // For example, "a\r\nb\n" yields "a", "b" and "", and the trailing empty line is then dropped.
  while (start <= text.size()) {
    size_t feed = text.find('\n', start);
    std::string line = text.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (feed == std::string::npos) break;
    start = feed + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// A prefix longer than the text makes substr return the whole text, which then compares unequal.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_file) {
  auto lines = file_lines(base64_file);
  if (!lines) return CommandError{"the public key is not Base64"};
  // Exactly two lines are required: the untrusted comment, then the key line, with nothing after
  // them.
  if (lines->size() != 2 || !starts_with((*lines)[0], kUntrusted))
    return CommandError{"the public key has no key line"};
  auto key = framework::base64_decode((*lines)[1]);
  // The key line decodes to 42 bytes: "Ed", an 8-byte key id, then the 32-byte Ed25519 key. The
  // offsets 2 and 10 below follow this layout.
  if (!key || key->size() != 2 + 8 + 32 || std::memcmp(key->data(), "Ed", 2) != 0)
    return CommandError{"the public key line is not an Ed25519 key"};
  MinisignPublicKey out;
  std::memcpy(out.key_id.data(), key->data() + 2, 8);
  std::memcpy(out.key.data(), key->data() + 10, 32);
  return out;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view base64_file) {
  auto lines = file_lines(base64_file);
  if (!lines) return CommandError{"the signature is not Base64"};
  // The required order is untrusted comment, signature line, trusted comment, global signature.
  if (lines->size() != 4 || !starts_with((*lines)[0], kUntrusted) || !starts_with((*lines)[2], kTrusted))
    return CommandError{"the signature does not have four lines"};
  auto signature = framework::base64_decode((*lines)[1]);
  // The signature line decodes to 74 bytes: a 2-byte algorithm, an 8-byte key id and a 64-byte
  // signature.
  if (!signature || signature->size() != 2 + 8 + 64) return CommandError{"the signature line does not parse"};
  MinisignSignature out;
  // "ED" marks a signature over the hash. "Ed" leaves prehashed false, and any other pair is
  // rejected.
  if (std::memcmp(signature->data(), "ED", 2) == 0)
    out.prehashed = true;
  else if (std::memcmp(signature->data(), "Ed", 2) != 0)
    return CommandError{"the signature algorithm is unknown"};
  std::memcpy(out.key_id.data(), signature->data() + 2, 8);
  std::memcpy(out.signature.data(), signature->data() + 10, 64);
  // Only the text after the prefix is kept, because that text is what the global signature covers.
  out.trusted_comment = (*lines)[2].substr(kTrusted.size());
  auto global = framework::base64_decode((*lines)[3]);
  if (!global || global->size() != 64) return CommandError{"the global signature does not parse"};
  std::memcpy(out.global_signature.data(), global->data(), 64);
  return out;
}

Result<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                             std::span<const uint8_t> message) {
  if (!sodium_ready()) return CommandError{"the crypto library could not start"};
  // Comparing ids first gives a clearer reason than a failed verification when the wrong key is
  // supplied.
  if (key.key_id != signature.key_id) return CommandError{"the signature was made with another key"};
  int verified = -1;
  if (signature.prehashed) {
    // crypto_generichash_BYTES_MAX is 64 bytes, so this is an unkeyed BLAKE2b-512 of the whole
    // package.
    std::array<uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data());
  } else {
    verified = crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(), key.key.data());
  }
  if (verified != 0) return CommandError{"the signature does not match the package"};
  // The global message is the 64 signature bytes followed directly by the trusted comment text,
  // with no separator between them.
  std::vector<uint8_t> global_message(signature.signature.begin(), signature.signature.end());
  global_message.insert(global_message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(), global_message.size(),
                                  key.key.data()) != 0)
    return CommandError{"the trusted comment does not match its signature"};
  return success();
}

// A parse error is passed on unchanged, so the caller sees the same reasons as from the parsers.
Result<void> verify_minisign(std::string_view public_key_base64, std::string_view signature_base64,
                             std::span<const uint8_t> message) {
  auto key = parse_minisign_public_key(public_key_base64);
  if (!key.ok()) return key.error();
  auto signature = parse_minisign_signature(signature_base64);
  if (!signature.ok()) return signature.error();
  return verify_minisign(*key, *signature, message);
}

}  // namespace morvane::app_update
