// records.h: what the statement parsers produce. ParsedRow and SkipCounts bring their field
// tables (json/record_fields.h), which their JSON form follows: every key present, in field
// order, also when a text is empty. ParseCandidate stays inside the import and has no JSON form.
// Plain values: each owns its texts and lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/record_fields.h"

namespace morvane::pdf_generic {

// One transaction line found in a statement, before the user reviews it.
struct ParsedRow {
  std::string date;
  std::string desc;
  double amount = 0;
  std::string type;
  std::string raw;
  bool operator==(const ParsedRow&) const = default;
};
constexpr auto json_fields(json::RecordTag<ParsedRow>) {
  using json::field;
  return json::fields<ParsedRow>("ParsedRow", field("date", &ParsedRow::date), field("desc", &ParsedRow::desc),
                                 field("amount", &ParsedRow::amount), field("type", &ParsedRow::type),
                                 field("raw", &ParsedRow::raw));
}

// Bookings a parser recognised and left out: inside a block of pending entries, or of amount zero.
struct SkipCounts {
  uint64_t pending = 0;
  uint64_t zero = 0;
  bool operator==(const SkipCounts&) const = default;
};
constexpr auto json_fields(json::RecordTag<SkipCounts>) {
  using json::field;
  return json::fields<SkipCounts>("SkipCounts", field("pending", &SkipCounts::pending),
                                  field("zero", &SkipCounts::zero));
}

// What one statement parser hands to the parser choice.
struct ParseCandidate {
  std::vector<ParsedRow> items;
  SkipCounts skipped;
  // The layout parser recognised both a debit and a credit column; the text parsers leave it false.
  bool has_debit_credit_columns = false;
};

}  // namespace morvane::pdf_generic
