/*
 * Builds the recovery file's cryptography from libsodium's SHA-256. A key is derived from the
 * typed recovery key and a salt by repeated hashing. A counter-based keystream is XORed with the
 * data, and a tag tells a wrong key apart without decrypting. Every hash runs through a wrapper
 * that wipes its state on destruction, and intermediate keys and stream blocks are wiped after
 * use.
 */
#include <cstring>
#include <mutex>

#include "store/recovery_internal.h"

namespace morvane::store::recovery_detail {
namespace {

void ensure_sodium() {
  static std::once_flag once;
  // Only picks the fastest implementations; hashing is correct without it, so a failure is harmless.
  std::call_once(once, [] {
    if (sodium_init() < 0) return;
  });
}

class Sha256 {
 public:
  Sha256() {
    ensure_sodium();
    crypto_hash_sha256_init(&state_);
  }
  ~Sha256() { sodium_memzero(&state_, sizeof state_); }
  // Copying is deleted so the hashing state lives in one place, which the destructor wipes.
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  Sha256& add(const void* data, size_t size) {
    crypto_hash_sha256_update(&state_, static_cast<const unsigned char*>(data), size);
    return *this;
  }
  Sha256& add(std::string_view text) { return add(text.data(), text.size()); }
  template <class Buffer>
  Sha256& add_bytes(const Buffer& b) {
    return add(b.data(), b.size());
  }
  void finish(DerivedKey& out) { crypto_hash_sha256_final(&state_, out.data()); }

 private:
  crypto_hash_sha256_state state_;
};

}  // namespace

DerivedKey sha256(std::string_view data) {
  DerivedKey out;
  Sha256().add(data).finish(out);
  return out;
}

// The first hash binds the label, salt and canonical key. Each of kDeriveRounds further rounds
// hashes the previous digest with the salt again. The canonical copy of the key is wiped as soon
// as it has been hashed.
DerivedKey recovery_key_derive(std::string_view typed_key, const Bytes& salt) {
  std::string key = recovery_key_canonical(typed_key);
  DerivedKey t;
  Sha256().add(kDeriveLabel).add_bytes(salt).add(key).finish(t);
  wipe(key);
  for (int i = 0; i < kDeriveRounds; ++i) {
    Sha256 h;
    h.add_bytes(t).add_bytes(salt).finish(t);  // t is read in full before finish overwrites it
  }
  return t;
}

Bytes recovery_keystream(const DerivedKey& d, size_t size) {
  Bytes out;
  out.reserve(size + crypto_hash_sha256_BYTES);
  // Each block is SHA-256 over the label, key and counter, the counter as four little-endian
  // bytes. For size 40, counters 0 and 1 give 64 bytes, and the last 24 are wiped and cut. Size 0
  // gives an empty stream.
  for (uint32_t j = 0; out.size() < size; ++j) {
    const uint8_t counter[4] = {static_cast<uint8_t>(j), static_cast<uint8_t>(j >> 8), static_cast<uint8_t>(j >> 16),
                                static_cast<uint8_t>(j >> 24)};
    DerivedKey block;
    Sha256().add(kKeystreamLabel).add_bytes(d).add(counter, sizeof counter).finish(block);
    out.insert(out.end(), block.begin(), block.end());
    wipe(block);
  }
  // Shrinking never reallocates, so the cut-off tail is wiped where it lies.
  if (out.size() > size) sodium_memzero(out.data() + size, out.size() - size);
  out.resize(size);
  return out;
}

// Plain XOR with the keystream, so the same call also decrypts, as read_version2 uses it.
Bytes recovery_encrypt(const DerivedKey& d, const Bytes& data) {
  Bytes stream = recovery_keystream(d, data.size());
  Bytes out = xor_bytes(data, stream);
  wipe(stream);
  return out;
}

std::string recovery_verify_tag(const DerivedKey& d) {
  DerivedKey tag;
  Sha256().add(kTagLabel).add_bytes(d).finish(tag);
  return hex_encode(tag.data(), tag.size());
}

Bytes xor_bytes(const Bytes& a, const Bytes& b) {
  Bytes out(std::min(a.size(), b.size()));
  for (size_t i = 0; i < out.size(); ++i) out[i] = a[i] ^ b[i];
  return out;
}

// The key repeats cyclically over the data.
Bytes xor_with_key(const Bytes& data, const Bytes& key) {
  Bytes out(data.size());
  for (size_t i = 0; i < data.size(); ++i) out[i] = data[i] ^ key[i % key.size()];
  return out;
}

}  // namespace morvane::store::recovery_detail
