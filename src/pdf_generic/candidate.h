// candidate.h: what one statement parser hands to the parser choice: the bookings it found and
// the bookings it recognised and left out. Plain values; nothing here refers to the text parsed.
#pragma once

#include <cstdint>
#include <vector>

#include "store/records.h"

namespace morvane::pdf_generic {

using store::ParsedRow;

// Bookings a parser recognised and left out: inside a block of pending entries, or of amount zero.
struct SkipCounts {
  uint64_t pending = 0;
  uint64_t zero = 0;
  bool operator==(const SkipCounts&) const = default;
};

struct ParseCandidate {
  std::vector<ParsedRow> items;
  SkipCounts skipped;
  // The layout parser recognised both a debit and a credit column; the text parsers leave it false.
  bool has_debit_credit_columns = false;
};

}  // namespace morvane::pdf_generic
