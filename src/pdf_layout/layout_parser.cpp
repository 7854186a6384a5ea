/*
 * Builds parsed rows from a statement's laid-out pages, using the plain text only for the
 * statement period and the opening balance. Every row is analysed once, pending and booking rows
 * are picked, and amount columns are found from the booking rows. Each booking row's amounts are
 * then split into the booking amount and an optional balance, and its year is completed. Its
 * description is gathered from the row and up to three rows below, and its direction comes from a
 * marker, a named debit or credit column, or the statement-wide fallback. A running balance passes
 * through check_against_balance row by row.
 */
#include "pdf_layout/layout_parser.h"

#include <optional>
#include <string>

#include "base/utf8.h"
#include "pdf_generic/balance.h"
#include "pdf_generic/description.h"
#include "pdf_generic/statement_text.h"
#include "pdf_generic/unicode_text.h"
#include "pdf_layout/amount_columns.h"
#include "pdf_layout/row_analysis.h"

namespace morvane::pdf_layout {
namespace {

using pdf_generic::ParsedRow;
using pdf_generic::Regex;
using pdf_generic::trim;

const Regex& digits_only_re() {
  // Cells holding only digits and white space are never description text.
  static const Regex re(R"(^[\d\s]+$)");
  return re;
}

// The text after a date that opens `t`, trimmed; `t` itself when no date opens it.
std::string_view after_date(std::string_view t) {
  if (auto m = layout_date_re().find(t)) return trim(t.substr(m->end()));
  return t;
}

// A cell of nothing but a date is a booking or value date in a column of its own, never words of
// the booking, wherever that column stands.
bool date_only(std::string_view t) {
  auto m = layout_date_re().find(t);
  return m && trim(t.substr(m->end())).empty();
}

// The parts of the description from the booking row itself. The booking date, a value date right
// after it and a date that fills a cell of its own are no text of the booking (the text parsers
// pass over a value date too); the words after them, in the date cell or in the cell after it, are.
void row_parts(const LayoutRow& row, const LayoutRowInfo& info, std::vector<std::string>& parts) {
  for (size_t i = 0; i < row.cells.size(); ++i) {
    bool amount_cell = false;
    for (const AmountCandidate& c : info.amounts) amount_cell = amount_cell || c.cell == i;
    if (amount_cell) continue;
    std::string_view t = trim(row.cells[i].t);
    if (info.date && info.date->cell == i) {
      // Applied twice so that the booking date and a value date right after it are both removed
      // from the date cell.
      t = after_date(after_date(t));
    } else if (date_only(t)) {
      continue;
    } else if (info.date && info.date->cell + 1 == i) {
      t = after_date(t);
    }
    // Empty remainders and digit-only remainders are dropped, in the booking row as in
    // continuation rows.
    if (t.empty() || digits_only_re().is_match(t)) continue;
    parts.emplace_back(t);
  }
}

// The parts from the rows below the booking row, up to three, until a row that ends the booking.
void continuation_parts(const std::vector<LayoutRowEntry>& entries, const std::vector<LayoutRowInfo>& infos, size_t r,
                        size_t bound, std::vector<std::string>& parts) {
  // At most three rows are taken, and never the next booking row, because `bound` is that row's
  // index. Rows on another page, gap rows, balance lines, page headers, header rows and lines
  // starting with "http" end the booking.
  for (size_t c = r + 1; c < bound && c <= r + 3; ++c) {
    const LayoutRowEntry& entry = entries[c];
    if (entry.page != entries[r].page || entry.row->gap || pdf_generic::is_balance_line(entry.text) ||
        pdf_generic::is_page_header(entry.text) || infos[c].is_header ||
        pdf_generic::starts_with(trim(entry.text), "http"))
      break;
    const std::vector<LayoutCell>& cells = entry.row->cells;
    for (size_t i = 0; i < cells.size(); ++i) {
      std::string_view t = trim(cells[i].t);
      if (digits_only_re().is_match(t) || date_only(t)) continue;
      // Only the first cell of a continuation row loses a leading date.
      if (i == 0) t = after_date(t);
      if (!t.empty()) parts.emplace_back(t);
    }
  }
}

std::optional<int32_t> row_year(const LayoutDate& date, const std::optional<pdf_generic::StatementPeriod>& period) {
  if (date.year) {
    uint64_t value = pdf_generic::ascii_number(*date.year).value_or(0);
    // A two-digit year is 2000 plus its value. A year that is not ASCII digits reads as 0, giving
    // year 0 or 2000 by its length.
    return date.year->size() == 4 ? static_cast<int32_t>(value) : static_cast<int32_t>(2000 + value);
  }
  if (!period) return std::nullopt;
  return pdf_generic::complete_year(*period, date.month);
}

}  // namespace

pdf_generic::ParseCandidate parse_layout_rows(const std::vector<LayoutPage>& pages, std::string_view text) {
  pdf_generic::ParseCandidate out;
  std::optional<pdf_generic::StatementPeriod> period = pdf_generic::statement_year(text);
  // Starts from the opening balance found in the text, which may be absent.
  std::optional<double> running = pdf_generic::find_balances(pdf_generic::split_lines(text)).opening;

  std::vector<LayoutRowEntry> entries = layout_row_entries(pages);
  std::vector<LayoutRowInfo> infos;
  infos.reserve(entries.size());
  for (const LayoutRowEntry& entry : entries) infos.push_back(parse_layout_row(entry));
  std::vector<bool> pending = pending_rows(entries, infos);
  std::vector<size_t> booking = booking_rows(entries, infos);
  // Without booking rows the result is empty, and has_debit_credit_columns stays false.
  if (booking.empty()) return out;

  AmountColumns columns = detect_amount_columns(entries, infos, booking);
  out.has_debit_credit_columns = columns.has_debit_credit_columns;

  // A single debit marker on any booking amount makes every amount that has no marker and no debit
  // or credit column incoming.
  bool signed_statement = false;
  for (size_t r : booking)
    for (const AmountCandidate& c : infos[r].amounts)
      signed_statement = signed_statement || c.marker == AmountMarker::kDebit;

  for (size_t b = 0; b < booking.size(); ++b) {
    const size_t r = booking[b];
    const LayoutRowInfo& info = infos[r];
    const LayoutDate& date = *info.date;
    // Rows with an impossible day or month are skipped without being counted.
    if (date.day < 1 || date.day > 31 || date.month < 1 || date.month > 12) continue;

    // Free amounts are those outside every column or in a plain amount column.
    std::vector<const AmountCandidate*> free_amounts;
    for (const AmountCandidate& c : info.amounts) {
      auto column = column_of(c.x, columns.columns);
      if (!column || column->kind == ColumnKind::kAmount) free_amounts.push_back(&c);
    }
    const AmountCandidate* amount = nullptr;
    const AmountCandidate* balance_value = nullptr;
    for (const AmountCandidate& c : info.amounts) {
      auto column = column_of(c.x, columns.columns);
      // An amount is the balance if it sits in a balance column, or if it is the last of two or
      // more free amounts. Example: free amounts 12,50 and 1.034,20 make 12,50 the booking and
      // 1.034,20 the balance. Only the first non-balance amount is used.
      bool is_balance =
          (column && column->kind == ColumnKind::kBalance) || (free_amounts.size() >= 2 && free_amounts.back() == &c);
      if (is_balance) {
        balance_value = &c;
      } else if (amount == nullptr) {
        amount = &c;
      }
    }
    // A row holding nothing but balance values is skipped, uncounted.
    if (amount == nullptr) continue;
    std::optional<double> balance;
    if (balance_value != nullptr)
      balance = balance_value->marker == AmountMarker::kDebit ? -balance_value->amount : balance_value->amount;

    // Pending and zero rows are counted only once an amount was found, so rows without one appear
    // in neither counter.
    if (pending[r]) {
      ++out.skipped.pending;
      continue;
    }
    if (amount->amount == 0.0) {
      ++out.skipped.zero;
      continue;
    }
    std::optional<int32_t> year = row_year(date, period);
    if (!year) continue;

    std::vector<std::string> parts;
    row_parts(*entries[r].row, info, parts);
    size_t bound = b + 1 < booking.size() ? booking[b + 1] : entries.size();
    continuation_parts(entries, infos, r, bound, parts);
    std::string joined = pdf_generic::join(parts, pdf_generic::kDescJoint);

    auto column = column_of(amount->x, columns.columns);
    bool incoming = false;
    bool by_statement = false;
    // Precedence: an unmarked amount in a named debit or credit column follows that column, and
    // any marker decides for itself. Only the rest falls back to the statement flag or the income
    // words, which `by_statement` records.
    if (amount->marker == AmountMarker::kNone && column && column->kind == ColumnKind::kDebit) {
      incoming = false;
    } else if (amount->marker == AmountMarker::kNone && column && column->kind == ColumnKind::kCredit) {
      incoming = true;
    } else if (amount->marker != AmountMarker::kNone) {
      incoming = amount->marker == AmountMarker::kCredit;
    } else {
      by_statement = true;
      incoming = signed_statement || pdf_generic::income_word_re().is_match(joined);
    }
    // Returns the running balance that the next row starts from.
    running = pdf_generic::check_against_balance(running, balance, amount->amount, by_statement, incoming);

    // The raw text is the row's text cut to 120 characters, untrimmed.
    out.items.push_back(ParsedRow{pdf_generic::iso_date(*year, date.month, date.day),
                                  pdf_generic::clean_description(joined, false), amount->amount,
                                  incoming ? "in" : "out", std::string(first_chars(entries[r].text, 120))});
  }
  return out;
}

}  // namespace morvane::pdf_layout
