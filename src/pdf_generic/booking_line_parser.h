// booking_line_parser.h: statements whose bookings start on a line with the booking date as day
// and month («05.01.», optionally a year and a value date), followed by the booking text and, on
// that line or below it, the amount with an optional sign or S/H suffix and an optional balance.
// Reads German amounts (normalise first). Pure; never fails; only zero amounts are counted.
#pragma once

#include <optional>
#include <string_view>

#include "pdf_generic/records.h"

namespace morvane::pdf_generic {

ParseCandidate parse_booking_lines(std::string_view text);
// The same with the opening balance of the text's lines (find_balances) found by the caller.
ParseCandidate parse_booking_lines(std::string_view text, std::optional<double> opening);

}  // namespace morvane::pdf_generic
