#include "store/password_rules.h"

#include <unicode/uchar.h>

#include "base/utf8.h"

namespace morvane::store {
namespace {

constexpr size_t kMinimumLength = 6;

bool is_digit_like(UChar32 cp) {
  int8_t type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Visits each code point; a byte that starts no valid sequence counts as one character of its
// own and is neither letter nor digit (the front end only ever sends valid text).
template <class Visit>
void for_each_code_point(std::string_view text, Visit visit) {
  size_t i = 0;
  while (i < text.size()) {
    uint32_t cp = 0;
    size_t len = utf8_sequence_length(text, i, &cp);
    if (len == 0) {
      visit(std::nullopt);
      ++i;
    } else {
      visit(std::optional<UChar32>(static_cast<UChar32>(cp)));
      i += len;
    }
  }
}

}  // namespace

std::optional<PasswordRule> first_broken_rule(std::string_view password, LengthUnit unit) {
  size_t characters = 0;
  bool has_letter = false;
  bool has_digit = false;
  for_each_code_point(password, [&](std::optional<UChar32> cp) {
    ++characters;
    if (!cp) return;
    if (u_hasBinaryProperty(*cp, UCHAR_ALPHABETIC)) has_letter = true;
    if (is_digit_like(*cp)) has_digit = true;
  });
  size_t length = unit == LengthUnit::kBytes ? password.size() : characters;
  if (length < kMinimumLength) return PasswordRule::kTooShort;
  if (!has_letter || !has_digit) return PasswordRule::kNeedsLetterAndDigit;
  return std::nullopt;
}

Result<void> check_password_rules(std::string_view password) {
  auto broken = first_broken_rule(password, LengthUnit::kBytes);
  if (!broken) return success();
  return CommandError{*broken == PasswordRule::kTooShort ? "pw_too_short" : "pw_needs_letter_and_digit"};
}

}  // namespace morvane::store
