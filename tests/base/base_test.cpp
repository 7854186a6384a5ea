// The small helpers of src/base, one table of cases each: UTF-8 checks and repair, hex digits,
// the error text of a system failure, Result, SecretString and PoisonMutex.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/hex.h"
#include "base/io_error.h"
#include "base/poison_mutex.h"
#include "base/result.h"
#include "base/secret_string.h"
#include "base/utf8.h"

namespace morvane {
namespace {

// One UTF-8 row. first_invalid is the byte offset of the first bad byte and is checked only for
// invalid rows; lossy is the repaired text.
struct Utf8Case {
  const char* name;
  std::string text;
  bool valid;
  size_t first_invalid;  // when not valid
  std::string lossy;
};
// The lossy column replaces each rejected byte on its own: the cut-short tail at offset 2 gives
// two replacements, the overlong pair two, the surrogate three and the value above Unicode four. A
// NUL byte is valid text.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", true, 0, ""},
    {"ascii", "abc", true, 0, "abc"},
    {"two_three_four_bytes", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", true, 0, "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"lone_continuation", "a\x80z", false, 1, "a\xEF\xBF\xBDz"},
    {"overlong_slash", "\xC0\xAF", false, 0, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"surrogate", "\xED\xA0\x80", false, 0, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"above_unicode", "\xF4\x90\x80\x80", false, 0, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"cut_short_at_end", "ok\xE2\x82", false, 2, "ok\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"nul_is_text", std::string("a\0b", 3), true, 0, std::string("a\0b", 3)},
};
class Utf8 : public ::testing::TestWithParam<Utf8Case> {};
TEST_P(Utf8, ChecksAndRepairs) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(is_valid_utf8(c.text), c.valid);
  if (!c.valid) {
    EXPECT_EQ(utf8_first_invalid(c.text), c.first_invalid);
  }
  EXPECT_EQ(utf8_lossy(c.text), c.lossy);
}
INSTANTIATE_TEST_SUITE_P(All, Utf8, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8, AppendWritesEachLength) {
  std::string out;
  // append_utf8 picks the encoded length from the code point: 0x24 takes one byte, 0xE4 two,
  // 0x20AC three and 0x1F600 four.
  for (uint32_t cp : {0x24u, 0xE4u, 0x20ACu, 0x1F600u}) append_utf8(out, cp);
  EXPECT_EQ(out, "$\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf8, FirstCharsCountsCharactersNotBytes) {
  // first_chars counts characters, not bytes: "Gehalt M" is eight characters. A count beyond the
  // length returns the whole text, and each invalid byte counts as one character.
  EXPECT_EQ(first_chars("Gehalt März", 8), "Gehalt M");
  EXPECT_EQ(first_chars("äöü", 2), "äö");
  EXPECT_EQ(first_chars("kurz", 30), "kurz");
  EXPECT_EQ(first_chars("\xff\xfe"
                        "a",
                        2),
            "\xff\xfe");
}

TEST(Utf8, ForEachCharHandsOverBytesThatAreNotUtf8OneByOne) {
  std::vector<std::pair<std::string, std::optional<uint32_t>>> seen;
  // Each valid sequence arrives with its code point. Each byte of an invalid or truncated sequence
  // arrives alone with nullopt, so the two-byte cut-off tail gives two calls.
  for_each_char("a\u20ac\xff\xe2\x82",
                [&](std::string_view chars, std::optional<uint32_t> cp) { seen.emplace_back(std::string(chars), cp); });
  using Seen = std::pair<std::string, std::optional<uint32_t>>;
  EXPECT_EQ(
      seen,
      (std::vector<Seen>{
          {"a", 0x61u}, {"\u20ac", 0x20ACu}, {"\xff", std::nullopt}, {"\xe2", std::nullopt}, {"\x82", std::nullopt}}));
}

TEST(Hex, DigitsOfBothCases) {
  const std::pair<char, int> cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', -1}, {' ', -1}};
  // Letters of both cases are accepted; any other character gives -1.
  for (auto [c, value] : cases) EXPECT_EQ(hex_digit_value(c), value) << c;
  EXPECT_STREQ(kLowerHexDigits, "0123456789abcdef");
}

TEST(IoError, SystemMessageThenCode) {
  // The system message comes first, then "(os error N)". io_error wraps that text with kind kIo,
  // and a generic_category code gives the same text.
  EXPECT_EQ(io_error_text(std::error_code(ENOENT, std::system_category())), "No such file or directory (os error 2)");
  CommandError error = io_error(std::error_code(EACCES, std::generic_category()));
  EXPECT_EQ(error.text, "Permission denied (os error 13)");
  EXPECT_EQ(error.kind, ErrorKind::kIo);
}

TEST(Result, ValueOrErrorWithKind) {
  Result<std::string> value = std::string("v");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, "v");
  Result<std::string> failed = CommandError{"text"};  // the plain form: kind kFailed
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text, "text");
  EXPECT_EQ(failed.error().kind, ErrorKind::kFailed);
  Result<void> locked = CommandError{"gesperrt", ErrorKind::kLocked};
  EXPECT_FALSE(locked.ok());
  EXPECT_EQ(locked.error().kind, ErrorKind::kLocked);
  // success() yields the ok value of Result<void>.
  EXPECT_TRUE(success().ok());
}

// A moved-from SecretString is empty, copying is refused at compile time, and == compares the
// secret with plain text.
TEST(SecretString, MovesWithoutCopyingAndCompares) {
  SecretString a("geheim1");
  SecretString b = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): the moved-from secret is empty
  EXPECT_TRUE(b == "geheim1");
  SecretString c;
  c = std::move(b);
  EXPECT_EQ(c.view(), "geheim1");
  EXPECT_EQ(c.size(), 7u);
  static_assert(!std::is_copy_constructible_v<SecretString>);
}

// An exception leaving the guard's scope marks the mutex poisoned, and a later lock fails with
// kPoisoned and kPoisonedLockText. A normal end of scope leaves it usable.
TEST(PoisonMutex, AFailedHolderPoisonsItForGood) {
  PoisonMutex<int> mutex(1);
  {
    auto guard = mutex.lock();
    ASSERT_TRUE(guard.ok());
    **guard = 2;
  }
  EXPECT_FALSE(mutex.is_poisoned());
  try {
    auto guard = mutex.lock();
    throw std::runtime_error("inside");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(mutex.is_poisoned());
  auto again = mutex.lock();
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().text, kPoisonedLockText);
  EXPECT_EQ(again.error().kind, ErrorKind::kPoisoned);
}

}  // namespace
}  // namespace morvane
