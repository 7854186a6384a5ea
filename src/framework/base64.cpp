/*
 * Wraps libsodium's Base64 in its original, padded variant. Encoding sizes its buffer with the
 * library's length macro, which counts a terminating NUL, and then trims that NUL. Decoding fails
 * on any text the library does not consume to its last character.
 */
#include "framework/base64.h"

#include <sodium.h>

namespace morvane::framework {

std::string base64_encode(const std::vector<uint8_t>& bytes) {
  const size_t size = sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string text(size, '\0');
  sodium_bin2base64(text.data(), size, bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(size - 1);  // the encoder's terminating NUL
  return text;
}

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
  // Four characters carry at most three bytes, so size/4*3 plus 3 covers any input; 8 characters,
  // for example, reserve 9 bytes.
  std::vector<uint8_t> bytes(text.size() / 4 * 3 + 3);
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  // Shrinks the buffer to the byte count the decoder actually wrote.
  bytes.resize(length);
  return bytes;
}

}  // namespace morvane::framework
