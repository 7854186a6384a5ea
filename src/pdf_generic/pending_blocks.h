// pending_blocks.h: blocks of pending (not yet booked) entries, shared by the single-line parser
// and the layout path. A block opens at a row whose text, lower-cased and without white space,
// starts with "vorgemerkt" or "vormerk", and runs up to the next row that closes it; a block that
// nothing closes marks nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf_generic/unicode_text.h"
#include "system/utilities.h"

namespace morvane::pdf_generic {

// One mark per row. key_of(i) gives the text of row i; closes(j) tells whether row j ends a block
// (the opening row is marked, the closing row is not).
template <class Key, class Closes>
std::vector<bool> pending_marks(size_t count, Key&& key_of, Closes&& closes) {
  std::vector<bool> marks(count, false);
  // next_close[i]: the first row at or after i that closes a block (count when none), so that
  // many openers without a closer cost one pass, not one pass each.
  std::vector<size_t> next_close(count + 1, count);
  for (size_t j = count; j-- > 0;) next_close[j] = closes(j) ? j : next_close[j + 1];
  size_t i = 0;
  while (i < count) {
    std::string key = system::strip_whitespace(to_lower(key_of(i)));
    if (!starts_with(key, "vorgemerkt") && !starts_with(key, "vormerk")) {
      ++i;
      continue;
    }
    size_t j = next_close[i + 1];
    if (j == count) {
      ++i;
      continue;
    }
    for (size_t k = i; k < j; ++k) marks[k] = true;
    i = j;
  }
  return marks;
}

}  // namespace morvane::pdf_generic
