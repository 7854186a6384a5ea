// csv_export.h: the bytes of the CSV export, for spreadsheet programs with German settings. UTF-8
// with a byte order mark, ";" between fields, a line feed after every line. A field never carries
// a separator or a line break: ";", CR, LF, U+2028 and U+2029 become a space. A field that holds a
// double quote is enclosed in double quotes with each inner one doubled, as CSV readers expect;
// every other field stays bare. A description or category that begins with "=", "+", "-" or "@"
// gets a leading "'" so that a spreadsheet shows it as text instead of running it as a formula.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "finance/records.h"

namespace morvane::finance {

inline constexpr std::string_view kCsvHeader =
    "\xEF\xBB\xBF"
    "Datum;Beschreibung;Kategorie;Betrag;Typ\n";

// The booking's signed effect, negative for the type "out", with two decimals (exact rounding, ties
// to even) and "," as the decimal mark: 1234.5 out gives "-1234,50". A stored negative amount is
// signed once: -42.5 out gives "42,50", -7.25 in gives "-7,25".
std::string csv_amount_text(double amount, std::string_view type);

// The whole file: header, then one line per transaction in the given order. Only date, desc,
// category, amount and type are read.
std::string csv_export_text(const std::vector<Tx>& rows);

}  // namespace morvane::finance
