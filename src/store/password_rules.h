// password_rules.h: the rules a newly chosen password must meet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace morvane::store {

enum class LengthUnit { kBytes, kCharacters };

// At least 6 units, and at least one Alphabetic character and one of category Nd, Nl or No.
// Fails with "pw_too_short" or "pw_needs_letter_and_digit" (length first), lengths in bytes.
Result<void> check_password_rules(std::string_view password);

enum class PasswordRule { kTooShort, kNeedsLetterAndDigit };
std::optional<PasswordRule> first_broken_rule(std::string_view password, LengthUnit unit);

}  // namespace morvane::store
