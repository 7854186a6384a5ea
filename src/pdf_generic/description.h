// description.h: the direction and description rules the text and layout parsers share.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::pdf_generic {

// The pieces joined with " · ", the SEPA references removed, re-split, each piece trimmed (and,
// with `trim_dots`, also freed of "·" at its ends), empty pieces dropped, and compacted.
std::string clean_description(std::string_view joined, bool trim_dots);

// The balance check of an undecided direction: when the booking's balance misses the running
// balance with the direction taken but hits it with the other one, the direction flips.
// `incoming` is updated; returns the running balance after the booking.
std::optional<double> check_against_balance(std::optional<double> running, std::optional<double> balance, double amount,
                                            bool check, bool& incoming);

}  // namespace morvane::pdf_generic
