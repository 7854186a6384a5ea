// minisign_signer.h: update signing for tests: a key pair made at run time and signatures in the
// updater's format (Base64 of the minisign signature file), both prehashed ("ED") and legacy
// ("Ed"). The secret key lives only in memory.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace morvane::testing_support {

class MinisignSigner {
 public:
  MinisignSigner();  // a fresh key pair and key id

  // Base64 of "untrusted comment: ...\n<key line>\n", the configured public-key form.
  std::string public_key() const;

  enum class Algorithm { kPrehashed, kLegacy };
  std::string sign(std::span<const uint8_t> message, Algorithm algorithm = Algorithm::kPrehashed,
                   const std::string& trusted_comment = "timestamp:1700000000\tfile:morvane.AppImage") const;
  std::string sign(const std::string& message, Algorithm algorithm = Algorithm::kPrehashed) const;

  // The same signature with its trusted comment replaced, the global signature left as it was.
  std::string sign_with_swapped_comment(std::span<const uint8_t> message) const;

 private:
  std::string signature_file(std::span<const uint8_t> message, Algorithm algorithm, const std::string& comment,
                             const std::string& shown_comment) const;
  std::array<uint8_t, 8> key_id_{};
  std::array<uint8_t, 32> public_{};
  std::array<uint8_t, 64> secret_{};
};

std::string base64(std::span<const uint8_t> bytes);
inline std::string base64(const std::string& text) {
  return base64(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace morvane::testing_support
