/*
 * Tests the parts of the recovery file's encryption: deriving a key from a recovery key and salt,
 * the verify tag, the keystream, encryption and two XOR helpers. The derive chain is pinned to
 * reference hex values; the other parts are checked by their properties.
 */
#include <gtest/gtest.h>

#include "store/recovery_internal.h"

namespace morvane::store {
namespace {

using namespace recovery_detail;

// Reference values computed outside this code base from the written-down construction, so that a
// changed label, round count or byte order cannot pass unnoticed.
constexpr const char* kReferenceKey = "ABCD-EFGH-JKLM-NPQR";
constexpr const char* kReferenceD = "f819f349b665f286530e07a3f88e35a3cbbe8859f25ed850879eef6c4650d400";
constexpr const char* kReferenceTag = "93e0971b373dd86685e573c8cb335b75b25148979e342420d850a3c94d21ff17";
constexpr const char* kReferenceStream40 =
    "c1586f20121226629a8291b7c25e395e8bdbafcd51c1402fe8d0cead047ecb606eaf61b7d69850b6";

// A fixed sixteen-byte salt holding the bytes 0 to 15.
Bytes reference_salt() {
  Bytes salt(16);
  for (size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<uint8_t>(i);
  return salt;
}

// The derived key, its tag and the first 40 keystream bytes must all match the references.
TEST(RecoveryKeyDerive, MatchesTheReferenceChain) {
  DerivedKey d = recovery_key_derive(kReferenceKey, reference_salt());
  EXPECT_EQ(hex_encode(d.data(), d.size()), kReferenceD);
  EXPECT_EQ(recovery_verify_tag(d), kReferenceTag);
  EXPECT_EQ(hex_encode(recovery_keystream(d, 40)), kReferenceStream40);
}

// Uppercase with dashes, lowercase with spaces, and no separators at all derive the same key. One
// flipped salt bit or one changed key character gives a different key.
TEST(RecoveryKeyDerive, TypedFormsAndSaltsOfTheSameKey) {
  Bytes salt = reference_salt();
  DerivedKey issued = recovery_key_derive(kReferenceKey, salt);
  EXPECT_EQ(recovery_key_derive("abcd efgh jklm npqr", salt), issued);
  EXPECT_EQ(recovery_key_derive("ABCDEFGHJKLMNPQR", salt), issued);
  Bytes other_salt = salt;
  other_salt[0] ^= 1;
  EXPECT_NE(recovery_key_derive(kReferenceKey, other_salt), issued);
  EXPECT_NE(recovery_key_derive("ABCD-EFGH-JKLM-NPQS", salt), issued);
}

// Each shorter stream is a prefix of the 100-byte one, and the lengths straddle the 32-byte blocks
// compared at the end.
TEST(RecoveryKeystream, LengthsAcrossBlockBoundaries) {
  DerivedKey d{};
  Bytes long_stream = recovery_keystream(d, 100);
  for (size_t n : {0u, 1u, 31u, 32u, 33u, 64u, 100u}) {
    Bytes stream = recovery_keystream(d, n);
    ASSERT_EQ(stream.size(), n);
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), long_stream.begin())) << n;
  }
  // The counter makes every block different.
  EXPECT_FALSE(std::equal(long_stream.begin(), long_stream.begin() + 32, long_stream.begin() + 32));
}

// Encrypting keeps the length, and encrypting again with the same key returns the input.
TEST(RecoveryEncrypt, IsItsOwnInverse) {
  DerivedKey d = sha256("any");
  Bytes data = {'p', 0xC3, 0xA4, 's', 's', '1'};
  Bytes encrypted = recovery_encrypt(d, data);
  EXPECT_EQ(encrypted.size(), data.size());
  EXPECT_NE(encrypted, data);
  EXPECT_EQ(recovery_encrypt(d, encrypted), data);
}

// Three and two input bytes give two output bytes: 0x0F^0xFF is 0xF0 and 0xF0^0xFF is 0x0F. An
// empty side gives an empty result.
TEST(XorBytes, AsLongAsTheShorter) {
  EXPECT_EQ(xor_bytes({0x0F, 0xF0, 0xFF}, {0xFF, 0xFF}), (Bytes{0xF0, 0x0F}));
  EXPECT_EQ(xor_bytes({}, {1, 2}), Bytes{});
}

// The two-byte key repeats: 1^0xFF is 0xFE, 2^0x00 is 0x02, 3^0xFF is 0xFC, and so on.
TEST(XorWithKey, RepeatsTheKey) {
  EXPECT_EQ(xor_with_key({1, 2, 3, 4, 5}, {0xFF, 0x00}), (Bytes{0xFE, 0x02, 0xFC, 0x04, 0xFA}));
}

}  // namespace
}  // namespace morvane::store
