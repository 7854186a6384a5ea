/*
 * Reads each laid-out row cell by cell. The first cell that starts with a usable day and month
 * becomes the booking date. Every other cell that ends in a German amount becomes an amount
 * candidate, with its right edge and its debit or credit mark. A row whose cells hold no date or
 * amount, with at least one column word, counts as a header. The per-row results follow the order
 * of the flat entry list and feed the pending-block marks and the choice of booking rows.
 */
#include "pdf_layout/row_analysis.h"

#include <algorithm>

#include "pdf_generic/amount_formats.h"
#include "pdf_generic/balance.h"
#include "pdf_generic/pending_blocks.h"
#include "pdf_generic/statement_text.h"
#include "pdf_generic/unicode_text.h"

namespace morvane::pdf_layout {
namespace {

using pdf_generic::Match;
using pdf_generic::Regex;
using pdf_generic::trim;

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return pdf_generic::contains(text, w); });
}

}  // namespace

// Day and month take one or two digits and the year is optional; a second date after a slash is
// matched but not captured. The match must end at white space or at the end of the cell, so
// "01.02.2024 Miete" gives 01, 02, 2024, and "1.2." gives no year.
const Regex& layout_date_re() {
  static const Regex re(
      R"(^(\d{1,2})\.(\d{1,2})\.(\d{4}|\d{2})?(?:\s*/\s*\d{1,2}\.\d{1,2}\.(?:\d{4}|\d{2})?)?(?:\s|$))");
  return re;
}

// The amount must sit at the end of the cell, after the start or after white space, and always has
// a two-digit comma fraction. For example, "-1.234,56 EUR" gives sign "-" and num "1.234,56", and
// "12,50 H" gives suffix "H".
const Regex& layout_amount_re() {
  static const Regex re(
      R"((?:^|\s)(?P<sign>[-+−])?\s?(?P<num>\d{1,3}(?:\.\d{3})+,\d{2}|\d+,\d{2})\s*(?P<suf>S|H|-|\+)?\s*(?:EUR|€|CHF)?\s*\*?$)");
  return re;
}

std::string joined_cells(const LayoutRow& row) {
  std::string text;
  for (size_t i = 0; i < row.cells.size(); ++i) {
    if (i > 0) text += "   ";
    text += row.cells[i].t;
  }
  return text;
}

// Entries point into the rows of `pages`, so no row vector may be resized or freed while the
// entries are in use.
std::vector<LayoutRowEntry> layout_row_entries(const std::vector<LayoutPage>& pages) {
  std::vector<LayoutRowEntry> entries;
  for (size_t p = 0; p < pages.size(); ++p)
    for (const LayoutRow& row : pages[p].rows) entries.push_back({joined_cells(row), &row, p});
  return entries;
}

std::optional<AmountCandidate> layout_amount_captures(size_t cell_index, const LayoutCell& cell) {
  const Regex& re = layout_amount_re();
  // The group numbers are looked up once, on the first call, from the function-local static regex.
  static const size_t sign = re.group_number("sign"), num = re.group_number("num"), suf = re.group_number("suf");
  // The cell is trimmed first, so white space after the currency or asterisk cannot block the end
  // anchor.
  std::optional<Match> m = re.find(trim(cell.t));
  if (!m) return std::nullopt;
  // parse_de_amount can still reject the digits, and then the cell gives no candidate.
  std::optional<double> value = pdf_generic::parse_de_amount(m->group(num).value_or(""));
  if (!value) return std::nullopt;
  auto s = m->group(sign);
  auto x = m->group(suf);
  AmountMarker marker = AmountMarker::kNone;
  // Any debit mark, suffix or sign, beats any credit mark: "-5,00 H" and "+5,00 S" are both debit.
  // Credit applies only when no debit mark is present.
  if (x && (*x == "-" || *x == "S")) {
    marker = AmountMarker::kDebit;
  } else if (s && (*s == "-" || *s == "−")) {
    marker = AmountMarker::kDebit;
  } else if (x && (*x == "+" || *x == "H")) {
    marker = AmountMarker::kCredit;
  } else if (s && *s == "+") {
    marker = AmountMarker::kCredit;
  }
  return AmountCandidate{cell_index, cell.x1, *value, marker};
}

std::optional<ColumnKind> classify_header_cell(std::string_view text) {
  // Words match as substrings of the lowered text. Balance words are checked first, so "Saldo
  // Soll" is a balance column. A cell with both debit and credit words, such as "Soll/Haben", is a
  // combined amount column.
  std::string lowered = pdf_generic::to_lower(text);
  if (contains_any(lowered, {"saldo", "kontostand", "balance"})) return ColumnKind::kBalance;
  bool debit = contains_any(lowered, {"soll", "belastung", "ausgang", "ausgänge", "abgang", "debit", "ausgaben"});
  bool credit = contains_any(lowered, {"haben", "gutschrift", "eingang", "eingänge", "zugang", "credit", "einnahmen"});
  if (debit && credit) return ColumnKind::kAmount;
  if (debit) return ColumnKind::kDebit;
  if (credit) return ColumnKind::kCredit;
  if (contains_any(lowered, {"betrag", "umsatz", "amount", "eur", "chf"})) return ColumnKind::kAmount;
  return std::nullopt;
}

bool detect_layout_header(const LayoutRow& row) {
  // A header needs at least two cells, no cell that looks like a date or an amount, and at least
  // one cell with a column word. Any date or amount cell ends the check at once.
  if (row.cells.size() < 2) return false;
  bool classed = false;
  for (const LayoutCell& cell : row.cells) {
    std::string_view t = trim(cell.t);
    if (layout_date_re().is_match(t) || layout_amount_re().is_match(t)) return false;
    classed = classed || classify_header_cell(cell.t).has_value();
  }
  return classed;
}

LayoutRowInfo parse_layout_row(const LayoutRowEntry& entry) {
  LayoutRowInfo info;
  const std::vector<LayoutCell>& cells = entry.row->cells;
  // The loop stops at the first cell that yields a date. A match whose day or month fails
  // ascii_number is passed over, and the search goes on.
  for (size_t i = 0; i < cells.size() && !info.date; ++i) {
    std::optional<Match> m = layout_date_re().find(trim(cells[i].t));
    if (!m) continue;
    auto day = pdf_generic::ascii_number(m->group(1).value_or(""));
    auto month = pdf_generic::ascii_number(m->group(2).value_or(""));
    if (!day || !month) continue;
    LayoutDate date{i, static_cast<uint32_t>(*day), static_cast<uint32_t>(*month), std::nullopt};
    if (auto year = m->group(3)) date.year = std::string(*year);
    info.date = std::move(date);
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    // The date cell is skipped, so a cell such as "01.02.2024 12,50" counts only as the date and
    // not also as an amount.
    if (info.date && info.date->cell == i) continue;
    if (auto candidate = layout_amount_captures(i, cells[i])) info.amounts.push_back(*candidate);
  }
  info.is_header = detect_layout_header(*entry.row);
  return info;
}

std::vector<bool> pending_rows(const std::vector<LayoutRowEntry>& entries, const std::vector<LayoutRowInfo>& infos) {
  // The second callback tells pending_marks which rows are page headers, by their text, or column
  // headers, by the check in parse_layout_row.
  return pdf_generic::pending_marks(
      entries.size(), [&](size_t i) -> std::string_view { return entries[i].text; },
      [&](size_t j) { return pdf_generic::is_page_header(entries[j].text) || infos[j].is_header; });
}

// A booking row needs a date and at least one amount, and its text must not be a balance line. The
// indices point into `entries`, in order.
std::vector<size_t> booking_rows(const std::vector<LayoutRowEntry>& entries, const std::vector<LayoutRowInfo>& infos) {
  std::vector<size_t> rows;
  for (size_t i = 0; i < entries.size(); ++i)
    if (infos[i].date && !infos[i].amounts.empty() && !pdf_generic::is_balance_line(entries[i].text)) rows.push_back(i);
  return rows;
}

}  // namespace morvane::pdf_layout
