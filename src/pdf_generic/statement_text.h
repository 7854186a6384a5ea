// statement_text.h: small pure pieces every statement parser shares: the statement period that
// completes booking dates without a year, the booking-line flags, the compact description and the
// amount, reference and income-word patterns. Nothing keeps state; any thread may call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_generic/regex.h"

namespace morvane::pdf_generic {

struct StatementPeriod {
  int32_t start_year = 0;
  uint32_t start_month = 0;
  int32_t end_year = 0;
  bool operator==(const StatementPeriod&) const = default;
};

// The period «01.12.2023 – 31.01.2024», else the statement number «Kontoauszug 3/2024», else the
// first full date; none when the text has none of them or their year digits are not ASCII.
std::optional<StatementPeriod> statement_year(std::string_view text);

// The year of a booking dated `month` without a year: a period across a year end puts the months
// from its start month into its start year.
int32_t complete_year(const StatementPeriod& period, uint32_t month);

// The line starts with a day and month and holds a German amount.
bool is_booking_line(std::string_view line);
// One flag per line: is_booking_line.
std::vector<bool> booking_line_flags(const std::vector<std::string_view>& lines);

// White-space runs become one blank; more than 80 characters become 77 and "...".
std::string compact_desc(std::string_view text);

// A German amount with optional sign and suffix (groups `sign`, `num`, `suf`).
inline constexpr std::string_view kBookingAmountPattern =
    R"((?:^|[\s(])(?P<sign>[-+−])?\s?(?P<num>\d{1,3}(?:\.\d{3})+,\d{2}|\d+,\d{2})(?:\s*(?P<suf>S|H|EUR|€|-|\+))?(?:\s|$))";
const Regex& booking_amount_re();
// A SEPA reference keyword with its value (EREF, MREF, CRED, KREF).
const Regex& sepa_ref_re();
// Words that mark money coming in; they match inside words too.
const Regex& income_word_re();

// The value of a group of ASCII digits; none for an empty text, any other character or overflow.
std::optional<uint64_t> ascii_number(std::string_view digits);

// The separator of description pieces: a blank, U+00B7, a blank.
inline constexpr std::string_view kDescJoint = " \u00B7 ";
std::string join(const std::vector<std::string>& pieces, std::string_view joint);
// "YYYY-MM-DD", the year with at least four digits.
std::string iso_date(int32_t year, uint32_t month, uint32_t day);

}  // namespace morvane::pdf_generic
