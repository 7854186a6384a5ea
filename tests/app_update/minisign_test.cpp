/*
 * Tests minisign verification with a signer made at test time. Signatures from both the prehashed
 * and the legacy algorithm verify. A table of inputs, each spoiled in one way, must all fail, and
 * the key compiled into the updater must parse.
 */
#include "app_update/minisign.h"

#include <gtest/gtest.h>

#include "config/updater_public_key.h"
#include "support/minisign_signer.h"

namespace morvane::app_update {
namespace {

using testing_support::MinisignSigner;

// A view over the string's own bytes, with no copy; the string has to outlive the span it returns.
std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Minisign, VerifiesPrehashedAndLegacySignatures) {
  MinisignSigner signer;
  std::string package = "the new AppImage";
  for (auto algorithm : {MinisignSigner::Algorithm::kPrehashed, MinisignSigner::Algorithm::kLegacy}) {
    auto verified = verify_minisign(signer.public_key(), signer.sign(package, algorithm), bytes_of(package));
    EXPECT_TRUE(verified.ok()) << verified.error().text;
  }
  // sign() without an algorithm produces a prehashed signature, and its trusted comment is the
  // text shown.
  auto parsed = parse_minisign_signature(signer.sign(package));
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(parsed->prehashed);
  EXPECT_EQ(parsed->trusted_comment, "timestamp:1700000000\tfile:morvane.AppImage");
}

TEST(Minisign, RefusesEverythingElse) {
  MinisignSigner signer;
  MinisignSigner other;
  std::string package = "the new AppImage";
  std::string good = signer.sign(package);
  struct Case {
    const char* name;
    std::string key;
    std::string signature;
    std::string message;
  };
  // Each case differs from the valid triple (public key, good signature, package) in one thing
  // only. The swapped trusted comment must be caught even though the signature over the package
  // itself is intact.
  const Case cases[] = {
      {"changed_package", signer.public_key(), good, package + "!"},
      {"other_key", other.public_key(), good, package},
      {"swapped_trusted_comment", signer.public_key(), signer.sign_with_swapped_comment(bytes_of(package)), package},
      {"signature_not_base64", signer.public_key(), "not base64 at all", package},
      {"signature_of_three_lines", signer.public_key(), testing_support::base64("untrusted comment: x\nRWQ=\nx\n"),
       package},
      {"key_not_base64", "%%%", good, package},
      {"key_of_one_line", testing_support::base64("RWS9yXt9IX7btQ3BXJvEFNREgiEoMuSi0ZcpEjrN0FcrXodc8X/BiAFB\n"), good,
       package},
      {"empty_signature", signer.public_key(), "", package},
  };
  for (const Case& c : cases) EXPECT_FALSE(verify_minisign(c.key, c.signature, bytes_of(c.message)).ok()) << c.name;
}

TEST(Minisign, TheConfiguredKeyParses) {
  std::string_view key = config::kUpdaterPublicKey;
  // The configured key is expected as 152 characters of text that parse as a minisign public key.
  EXPECT_EQ(key.size(), 152u);
  EXPECT_TRUE(parse_minisign_public_key(key).ok());
}

}  // namespace
}  // namespace morvane::app_update
