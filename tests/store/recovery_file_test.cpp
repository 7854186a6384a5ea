/*
 * Checks the recovery file kept beside a database. It covers where the file lives, how
 * recovery_read turns its text and a typed key into the stored password or an error text, and how
 * recovery_write lays out and replaces a version 2 file. One table of contents, keys and outcomes
 * drives the reads, in both the version 2 and the older digest-and-data format. The writes are
 * checked by layout, by reading them back, and by what stays on disk after a failed step.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "store/recovery.h"
#include "support/temp_dir.h"
#include "test_passwords.h"

namespace morvane::store {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Files made outside this code base from the written-down format, for the key below.
constexpr const char* kOtherKey = "ZZZZ-ZZZZ-ZZZZ-ZZZZ";
// 41 bytes, the same as the 82 hex digits of V2_DATA, so the data field grows by exactly two
// digits per password byte.
constexpr const char* kV2Password = "p\xC3\xA4sswort1-\xC3\xBCntil-more-than-32-bytes-long";
#define V2_SALT "000102030405060708090a0b0c0d0e0f"
#define V2_TAG "93e0971b373dd86685e573c8cb335b75b25148979e342420d850a3c94d21ff17"
#define V2_DATA_TAIL "9bcb5361654910eeb3bc747e304d37e7f6c2a223a46d5b80b1a080374ce60217db04c4fbf43fd89d"
// Split so a row can change only the first byte. b1 to 31 flips the top bit, which turns the first
// decrypted byte, p (0x70), into 0xF0. The tag still passes, so that row fails at the UTF-8 check.
#define V2_DATA "b1" V2_DATA_TAIL
constexpr const char* kV2File = "v2:" V2_SALT ":" V2_TAG ":" V2_DATA;
// 9 bytes, matching the 18 hex digits after the digest in kOldFile.
constexpr const char* kOldPassword = "Geheim1\xC3\x9F";
// The lowercase hex SHA-256 of ABCDEFGHJKLMNPQR, the canonical form of the key the rows type in
// several ways.
#define OLD_DIGEST "7cf629bb82226bfb6356859edb341b8f36a74d8997c4fe385dbef6dc85c5c4bb"
constexpr const char* kOldFile = OLD_DIGEST ":3b9341deeb4f5a38fc";

std::string upper(std::string s) {
  // Casts to unsigned char because std::toupper is undefined for negative values other than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Only the .sqlite extension changes; the temporary name adds .tmp after .recovery.
TEST(RecoveryPath, ReplacesTheDatabaseExtension) {
  EXPECT_EQ(recovery_path_for("/d/finanz.sqlite"), fs::path("/d/finanz.recovery"));
  EXPECT_EQ(recovery_path_for("/d/finanz_p2.sqlite"), fs::path("/d/finanz_p2.recovery"));
  EXPECT_EQ(recovery_tmp_path_for("/d/finanz.sqlite"), fs::path("/d/finanz.recovery.tmp"));
}

struct ReadCase {
  const char* name;
  std::string content;
  const char* key;
  const char* password;  // nullptr: fails with `error`
  const char* error;
};
// Rows print by name only: their texts may hold passwords and keys.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Salt and data are hex-decoded, so upper case passes, but the tag and the older digest are
// compared as text, so upper case there means a wrong key. Version 2 decodes every field before
// the key check, so bad data with a wrong key is corrupt. The older format checks its digest
// first, so a bad data digit shows the decoder text (position counted within the data field) only
// with the right key.
const ReadCase kReadCases[] = {
    {"v2_reference", kV2File, kKey, kV2Password, nullptr},
    {"v2_key_typed_lower_without_hyphens", kV2File, "abcdefghjklmnpqr", kV2Password, nullptr},
    {"v2_key_with_blanks", kV2File, "ABCD EFGH JKLM NPQR", kV2Password, nullptr},
    {"v2_trailing_line_feed", std::string(kV2File) + "\n", kKey, kV2Password, nullptr},
    {"v2_surrounding_white_space", std::string(" \t") + kV2File + "\r\n", kKey, kV2Password, nullptr},
    {"v2_uppercase_salt_and_data", "v2:" + upper(V2_SALT) + ":" V2_TAG ":" + upper(V2_DATA), kKey, kV2Password,
     nullptr},
    {"v2_wrong_key", kV2File, kOtherKey, nullptr, "recovery_key_wrong"},
    {"v2_uppercase_tag", "v2:" V2_SALT ":" + upper(V2_TAG) + ":" V2_DATA, kKey, nullptr, "recovery_key_wrong"},
    {"v2_fourth_field", std::string(kV2File) + ":00", kKey, nullptr, "recovery_file_corrupt"},
    {"v2_two_fields", "v2:" V2_SALT ":" V2_TAG, kKey, nullptr, "recovery_file_corrupt"},
    {"v2_odd_data", std::string(kV2File) + "0", kKey, nullptr, "recovery_file_corrupt"},
    {"v2_bad_salt_digit", "v2:x00102030405060708090a0b0c0d0e0f:" V2_TAG ":" V2_DATA, kKey, nullptr,
     "recovery_file_corrupt"},
    // The first byte decrypts to 0xF0, a four-byte lead before a two-byte sequence.
    {"v2_decrypts_to_invalid_utf8", "v2:" V2_SALT ":" V2_TAG ":31" V2_DATA_TAIL, kKey, nullptr,
     "recovery_file_corrupt"},
    {"v2_bad_data_with_wrong_key_is_corrupt_first", "v2:" V2_SALT ":" V2_TAG ":zz", kOtherKey, nullptr,
     "recovery_file_corrupt"},
    {"old_reference", kOldFile, kKey, kOldPassword, nullptr},
    {"old_key_typed_lower", kOldFile, "abcd efgh-jklmnpqr", kOldPassword, nullptr},
    {"old_trailing_line_feed", std::string(kOldFile) + "\n", kKey, kOldPassword, nullptr},
    {"old_wrong_key", kOldFile, kOtherKey, nullptr, "recovery_key_wrong"},
    {"old_uppercase_digest", upper(OLD_DIGEST) + ":3b9341deeb4f5a38fc", kKey, nullptr, "recovery_key_wrong"},
    {"old_three_fields", std::string(kOldFile) + ":00", kKey, nullptr, "recovery_file_corrupt"},
    {"old_one_field", "garbage", kKey, nullptr, "recovery_file_corrupt"},
    {"empty_file", "", kKey, nullptr, "recovery_file_corrupt"},
    {"old_bad_character_right_key", OLD_DIGEST ":3b93z1", kKey, nullptr, "Invalid character 'z' at position 4"},
    {"old_bad_character_wrong_key", OLD_DIGEST ":3b93z1", kOtherKey, nullptr, "recovery_key_wrong"},
    {"old_odd_digits", OLD_DIGEST ":3b9", kKey, nullptr, "Odd number of digits"},
    // "ab" followed by the first two bytes of a three-byte sequence.
    {"old_decrypts_to_cut_off_utf8", OLD_DIGEST ":1d94cb39", kKey, nullptr,
     "incomplete utf-8 byte sequence from index 2"},
    {"not_utf8_counts_as_missing", "v2:\xFF", kKey, nullptr, "no_recovery_file"},
};

class RecoveryRead : public testing::TestWithParam<ReadCase> {};

// A fresh folder per row; no database file is needed, as its path only locates the recovery file.
TEST_P(RecoveryRead, ReturnsThePasswordOrTheFirstFailure) {
  const ReadCase& c = GetParam();
  TempDir dir;
  fs::path db = dir / "finanz.sqlite";
  write_file(recovery_path_for(db), c.content);
  auto password = recovery_read(db, c.key);
  if (c.password) {
    ASSERT_TRUE(password.ok()) << password.error().text;
    EXPECT_TRUE(*password == c.password) << "password differs";  // never printed
  } else {
    ASSERT_FALSE(password.ok());
    EXPECT_EQ(password.error().text, c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(All, RecoveryRead, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder in the file's place reads like no file.
TEST(RecoveryRead, MissingFileOrFolder) {
  TempDir dir;
  EXPECT_EQ(recovery_read(dir / "finanz.sqlite", kKey).error().text, "no_recovery_file");
  fs::create_directory(dir / "finanz.recovery");
  EXPECT_EQ(recovery_read(dir / "finanz.sqlite", kKey).error().text, "no_recovery_file");
}

bool is_lower_hex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

TEST(RecoveryWrite, WritesVersion2ThatReadsBack) {
  TempDir dir;
  fs::path db = dir / "finanz_p2.sqlite";
  auto key = recovery_key_generate();
  ASSERT_TRUE(key.ok());
  // The colon inside the password cannot split fields, because it is stored encrypted and
  // hex-encoded.
  const std::string password = "it's-\xC3\xA4-secret:1";
  ASSERT_TRUE(recovery_write(db, *key, SecretString(password)).ok());

  std::string content = read_file(dir / "finanz_p2.recovery");
  // 3 for v2:, 32 salt digits, a colon, 64 tag digits, a colon, then two digits per byte: 101 + 2
  // × 16 = 133 for this 16-byte password.
  ASSERT_EQ(content.size(), 101 + 2 * password.size());
  EXPECT_EQ(content.substr(0, 3), "v2:");
  EXPECT_EQ(content[35], ':');
  EXPECT_EQ(content[100], ':');
  EXPECT_TRUE(is_lower_hex(content.substr(3, 32)));
  EXPECT_TRUE(is_lower_hex(content.substr(36, 64)));
  EXPECT_TRUE(is_lower_hex(content.substr(101)));
  EXPECT_FALSE(fs::exists(dir / "finanz_p2.recovery.tmp"));

  auto read = recovery_read(db, *key);
  ASSERT_TRUE(read.ok()) << read.error().text;
  EXPECT_TRUE(*read == password);
}

TEST(RecoveryWrite, EmptyPasswordHasAnEmptyDataField) {
  TempDir dir;
  fs::path db = dir / "finanz.sqlite";
  ASSERT_TRUE(recovery_write(db, kKey, "").ok());
  // The full header with nothing after the last colon.
  EXPECT_EQ(read_file(dir / "finanz.recovery").size(), 101u);
  auto read = recovery_read(db, kKey);
  ASSERT_TRUE(read.ok()) << read.error().text;
  EXPECT_EQ(*read, "");
}

TEST(RecoveryWrite, NewSaltEveryTimeAndOnlyTheLatestKeyWorks) {
  TempDir dir;
  fs::path db = dir / "finanz.sqlite";
  ASSERT_TRUE(recovery_write(db, kKey, "same1pw").ok());
  std::string first = read_file(dir / "finanz.recovery");
  ASSERT_TRUE(recovery_write(db, kKey, "same1pw").ok());
  // Same key and password yet different files: each write draws new random bytes.
  EXPECT_NE(read_file(dir / "finanz.recovery"), first);
  ASSERT_TRUE(recovery_write(db, kOtherKey, "same1pw").ok());
  // The new file replaces the old; a key from an earlier write no longer opens it.
  EXPECT_EQ(recovery_read(db, kKey).error().text, "recovery_key_wrong");
  EXPECT_TRUE(recovery_read(db, kOtherKey).ok());
}

TEST(RecoveryWrite, FailedTemporaryFileLeavesThePreviousFile) {
  TempDir dir;
  fs::path db = dir / "finanz.sqlite";
  ASSERT_TRUE(recovery_write(db, kKey, "first1pw").ok());
  // A folder on the temporary path makes the write fail before the existing file is touched.
  fs::create_directory(dir / "finanz.recovery.tmp");
  auto written = recovery_write(db, kOtherKey, "second1pw");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().text, "Is a directory (os error 21)");
  auto read = recovery_read(db, kKey);
  ASSERT_TRUE(read.ok()) << read.error().text;
  EXPECT_EQ(*read, "first1pw");
}

TEST(RecoveryWrite, FailedRenameKeepsTheTemporaryFile) {
  TempDir dir;
  fs::path db = dir / "finanz.sqlite";
  // A non-empty folder on the final name lets the temporary file be written but makes the rename
  // fail, and the temporary file stays.
  fs::create_directories(dir / "finanz.recovery" / "inside");
  auto written = recovery_write(db, kKey, "first1pw");
  ASSERT_FALSE(written.ok());
  EXPECT_NE(written.error().text.find("(os error "), std::string::npos) << written.error().text;
  EXPECT_TRUE(fs::is_regular_file(dir / "finanz.recovery.tmp"));
  EXPECT_TRUE(fs::is_directory(dir / "finanz.recovery" / "inside"));
}

TEST(RecoveryWrite, MissingFolderFailsWithTheSystemText) {
  TempDir dir;
  // A missing parent folder is not created; the write fails with the system's error 2 text.
  auto written = recovery_write(dir / "missing" / "finanz.sqlite", kKey, "first1pw");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().text, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace morvane::store
