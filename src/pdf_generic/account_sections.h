// account_sections.h: finding the accounts of a statement that holds several (a current account,
// a savings account, a card), each opened by its own opening-balance line. Returns line ranges
// with a key and a display label; it parses no bookings. Works on any list of lines (extracted
// text lines or layout rows). Pure; never fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::pdf_generic {

struct SectionSpan {
  std::string key;    // account key, empty when none was found
  std::string label;  // display label, such as "Tagesgeld …4321" or "Konto (2)"
  size_t start = 0;   // first line
  size_t end = 0;     // one past the last line
  bool operator==(const SectionSpan&) const = default;
};

// The spans in document order, covering all lines without gaps; empty with fewer than two
// section starts. After merging continued sections it may hold a single span.
std::vector<SectionSpan> split_account_sections(const std::vector<std::string_view>& lines);

}  // namespace morvane::pdf_generic
