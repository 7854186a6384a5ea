/*
 * Checks recovery keys: generation in four hyphen-separated groups from a 32-character alphabet,
 * the canonical form typed keys are reduced to, hyphen removal, the key digest, and the random
 * fill.
 */
#include <gtest/gtest.h>

#include <set>

#include "store/recovery.h"
#include "store/recovery_internal.h"

namespace morvane::store {
namespace {

using namespace recovery_detail;

TEST(RecoveryKeyGenerate, FourGroupsFromTheUnambiguousAlphabet) {
  // I, O, 0 and 1 are left out, leaving 32 characters of five bits each.
  const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::set<std::string> seen;
  std::set<char> used;
  // 500 keys of 16 drawn characters give the 8000 draws counted below.
  for (int n = 0; n < 500; ++n) {
    auto key = recovery_key_generate();
    ASSERT_TRUE(key.ok()) << key.error().text;
    ASSERT_EQ(key->size(), 19u);
    for (size_t i = 0; i < key->size(); ++i) {
      if (i == 4 || i == 9 || i == 14) {
        ASSERT_EQ(key->view()[i], '-');
      } else {
        ASSERT_NE(alphabet.find(key->view()[i]), std::string::npos) << "unexpected character at " << i;
        used.insert(key->view()[i]);
      }
    }
    seen.insert(std::string(key->view()));
  }
  // Each key carries 80 random bits, so any repeat among 500 points to a broken draw.
  EXPECT_EQ(seen.size(), 500u);
  // 8000 draws from 32 characters: every one of them turns up, so all five bits are used.
  EXPECT_EQ(used.size(), 32u);
}

struct CanonicalCase {
  const char* name;
  const char* typed;
  const char* canonical;
};
// Rows print by name only: their texts may hold passwords and keys.
void PrintTo(const CanonicalCase& c, std::ostream* os) { *os << c.name; }

const CanonicalCase kCanonicalCases[] = {
    {"as_issued", "ABCD-EFGH-JKLM-NPQR", "ABCDEFGHJKLMNPQR"},
    {"lower_case", "abcd-efgh-jklm-npqr", "ABCDEFGHJKLMNPQR"},
    {"no_hyphens", "ABCDEFGHJKLMNPQR", "ABCDEFGHJKLMNPQR"},
    {"blanks_between_groups", " ABCD EFGH\tJKLM  NPQR\n", "ABCDEFGHJKLMNPQR"},
    {"punctuation_and_non_ascii_dropped",
     "AB.CD/\xC3\xA4"
     "EF",
     "ABCDEF"},
    {"zero_and_o_are_not_mapped", "0o1i", "0O1I"},
    {"empty", "", ""},
};

class RecoveryKeyCanonical : public testing::TestWithParam<CanonicalCase> {};

TEST_P(RecoveryKeyCanonical, KeepsAsciiLettersAndDigitsUpperCased) {
  EXPECT_EQ(recovery_key_canonical(GetParam().typed), GetParam().canonical);
}

INSTANTIATE_TEST_SUITE_P(All, RecoveryKeyCanonical, testing::ValuesIn(kCanonicalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the canonical form, case and blanks stay.
TEST(RecoveryKeyNormalize, RemovesOnlyHyphens) { EXPECT_EQ(recovery_key_normalize("ab-CD -e"), "abCD e"); }

TEST(RecoveryKeyDigest, IsTheLowercaseHexSha256OfTheUpperCasedKey) {
  const std::string expected = "7cf629bb82226bfb6356859edb341b8f36a74d8997c4fe385dbef6dc85c5c4bb";
  // Both typings give one digest because it is taken of the canonical form.
  EXPECT_EQ(recovery_key_digest("ABCDEFGHJKLMNPQR"), expected);
  EXPECT_EQ(recovery_key_digest("abcd-efgh-jklm-npqr"), expected);
}

TEST(FillRandom, FillsTheWholeBuffer) {
  // 64 zero bytes left untouched would be a failed draw; the chance of chance is 2^-512.
  Bytes buffer(64, 0);
  ASSERT_TRUE(fill_random(buffer.data(), buffer.size()).ok());
  EXPECT_NE(buffer, Bytes(64, 0));
}

}  // namespace
}  // namespace morvane::store
