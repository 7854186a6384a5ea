// balance.h: the opening and closing balance of a statement, the check of parsed rows against
// them, and the line tests every parser shares (balance lines, page headers). Pure functions of
// their input; they never fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_generic/records.h"
#include "pdf_generic/regex.h"

namespace morvane::pdf_generic {

// The lines of a text: cut at line feeds, a carriage return before a line feed dropped with it,
// no empty last line after a final line feed, no line at all for an empty text.
std::vector<std::string_view> split_lines(std::string_view text);

// "Ihr alter Kontostand" → "alter Kontostand": a first word of at most three characters without
// a digit is dropped when something follows it. Leading white space always goes.
std::string_view strip_short_prefix(std::string_view text);
// The lower-cased, trimmed text, or it without its short prefix, begins with one of `words`.
bool starts_with_any_ci(std::string_view text, const std::vector<std::string_view>& words);

const std::vector<std::string_view>& opening_balance_words();
const std::vector<std::string_view>& closing_balance_words();
const std::vector<std::string_view>& balance_line_words();
// Three or more white-space characters: the gap between the columns of a printed table.
const Regex& column_gap_re();

// The balance-line words followed by every opening and closing phrase not among them.
const std::vector<std::string_view>& balance_line_phrases();
// The lower-cased text holds an opening or closing phrase, or at least the word that each of them
// holds ("saldo", "kontostand"): a quick test before the phrases are looked for in earnest.
bool mentions_balance(std::string_view lowered);
// Opening, closing, carried-over and total lines: the line begins with a balance-line phrase.
bool is_balance_line(std::string_view line);
// Column headings («Buchungstag», «Datum») and page numbers («Seite 2 von 5»).
bool is_page_header(std::string_view line);
// A closing-balance line, or a table line with a closing-balance heading in a later column.
bool has_new_balance_text(std::string_view line, const Regex& separator);

struct BalancePair {
  std::optional<double> opening;
  std::optional<double> closing;
};
BalancePair find_balances(const std::vector<std::string_view>& lines);

enum class ReconcileOutcome { kOk, kMismatch, kUnknown };
// "ok", "mismatch", "unknown".
std::string_view status_text(ReconcileOutcome outcome);
// Whether opening balance plus the rows gives the closing balance, within 0.005.
ReconcileOutcome reconcile_balance(std::string_view text, const std::vector<ParsedRow>& rows);
// The status of rows against a text: "unknown" without rows, else the reconciliation's.
std::string status_of(std::string_view text, const std::vector<ParsedRow>& rows);

// The balances of a text, found once for every parser and reconciliation that reads them:
// `of_lines` is find_balances of its lines (the booking-line parser's opening balance),
// `of_statement` those of its lines after normalize_amounts (what reconcile_balance judges by).
struct TextBalances {
  BalancePair of_lines;
  BalancePair of_statement;
};
TextBalances text_balances(std::string_view text);
// The same when the caller knows normalize_amounts(text) already: when it is the text itself, one
// look serves both.
TextBalances text_balances(std::string_view text, std::string_view normalized);
// reconcile_balance and status_of with the text's balances already found (`of_statement`).
ReconcileOutcome reconcile_against(const BalancePair& balances, const std::vector<ParsedRow>& rows);
std::string status_against(const BalancePair& balances, const std::vector<ParsedRow>& rows);

}  // namespace morvane::pdf_generic
