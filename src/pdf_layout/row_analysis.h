// row_analysis.h: the first stage of the layout parser. Flattens the pages into one list of rows
// and finds per row its booking date, its amounts with their debit or credit marks, and whether
// it is a column-header row; marks the rows of pending blocks and picks the booking rows. Every
// later stage indexes rows by their position in the flat list. Pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_generic/regex.h"
#include "pdf_layout/layout_records.h"

namespace morvane::pdf_layout {

struct LayoutRowEntry {
  std::string text;      // the cell texts joined with three spaces, untrimmed
  const LayoutRow* row;  // the pages outlive the parse
  size_t page = 0;
};

struct LayoutDate {
  size_t cell = 0;
  uint32_t day = 0;
  uint32_t month = 0;
  std::optional<std::string> year;  // two or four digits as written
};

enum class AmountMarker { kNone, kDebit, kCredit };
enum class ColumnKind { kDebit, kCredit, kBalance, kAmount };

struct AmountCandidate {
  size_t cell = 0;
  double x = 0;  // the cell's right edge
  double amount = 0;
  AmountMarker marker = AmountMarker::kNone;
};

struct LayoutRowInfo {
  std::vector<AmountCandidate> amounts;
  std::optional<LayoutDate> date;
  bool is_header = false;
};

// Cell text patterns: a date at the start (day, month, optional year, optional value date) and a
// German amount at the end (sign, suffix S/H/-/+, currency, asterisk).
const pdf_generic::Regex& layout_date_re();
const pdf_generic::Regex& layout_amount_re();

std::string joined_cells(const LayoutRow& row);
std::vector<LayoutRowEntry> layout_row_entries(const std::vector<LayoutPage>& pages);
LayoutRowInfo parse_layout_row(const LayoutRowEntry& entry);
std::optional<AmountCandidate> layout_amount_captures(size_t cell_index, const LayoutCell& cell);
std::optional<ColumnKind> classify_header_cell(std::string_view text);
bool detect_layout_header(const LayoutRow& row);
std::vector<bool> pending_rows(const std::vector<LayoutRowEntry>& entries, const std::vector<LayoutRowInfo>& infos);
std::vector<size_t> booking_rows(const std::vector<LayoutRowEntry>& entries, const std::vector<LayoutRowInfo>& infos);

}  // namespace morvane::pdf_layout
