// amount_formats.h: the German amount form every parser reads (1.234,56), the rewrite of English
// amounts (1,234.56 or 1'234.56) into it when they clearly dominate a text, and the conversion of
// amount texts into numbers. Pure functions; any thread may call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_generic/regex.h"

namespace morvane::pdf_generic {

// An English amount as the format count reads it («1,234.56», «1'234.56», «12.50»), with the
// character before and after it.
inline constexpr std::string_view kEnglishAmountPattern =
    R"((?:^|[^\d.,'’])[-+−]?(?:\d{1,3}(?:['’,]\d{3})+|\d+)\.\d{2}(?:[^\d.]|$))";
const Regex& en_amount_re();
// True when the text holds at least three English amounts and more than twice as many English as
// German ones.
bool count_amount_formats(std::string_view text);
// Every English amount rewritten into the German form; the rest of the text stays.
std::string convert_en_amounts(std::string_view text);
// The text unchanged unless English amounts dominate; then converted line by line.
std::string normalize_amounts(std::string_view text);

// A German amount text as a number: dots dropped, the comma made the decimal point, blanks and
// "€" dropped, then read as a decimal number (U+2212 is no sign here).
std::optional<double> parse_de_amount(std::string_view text);

// The value of a booking_amount_re match, negative for the sign "-" or "−", or, with no sign or
// "+", for the suffix "S" or "-". None when its number does not convert.
std::optional<double> signed_booking_amount(const Match& match);

// The signed amount of balance line `index`, or of the line after it when it holds none.
std::optional<double> amount_from_caps(const std::vector<std::string_view>& lines, size_t index);
// The signed amount in one text.
std::optional<double> amount_from_text_caps(std::string_view text);

}  // namespace morvane::pdf_generic
