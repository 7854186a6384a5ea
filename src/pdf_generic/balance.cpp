/*
 * Finds a statement's opening and closing balances and checks parsed bookings against them.
 * Balance phrases are matched at the start of a line, after a short prefix word, or at the start
 * of a later column separated by three or more blanks. The amount comes from the same line or
 * column, or from the line below. find_balances first orders dated balance lines by date, then
 * lets labelled opening and closing lines override those values. reconcile_against adds incoming
 * rows, subtracts the others and compares the result within half a cent; the status helpers turn
 * the outcome into text.
 */
#include "pdf_generic/balance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pdf_generic/amount_formats.h"
#include "pdf_generic/statement_text.h"
#include "pdf_generic/unicode_text.h"

namespace morvane::pdf_generic {
namespace {

bool begins_with_any(std::string_view text, const std::vector<std::string_view>& words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return starts_with(text, w); });
}

// A dated balance line with its date and amount; a date field that does not parse becomes zero.
struct DatedBalance {
  uint32_t year = 0;
  uint32_t month = 0;
  uint32_t day = 0;
  double amount = 0;
};

uint32_t u32_or_zero(std::optional<std::string_view> digits) {
  auto value = ascii_number(digits.value_or(""));
  // Text that is not a number, or a value above UINT32_MAX, gives 0, which sorts before any real
  // year, month or day.
  return value && *value <= UINT32_MAX ? static_cast<uint32_t>(*value) : 0;
}

std::vector<DatedBalance> dated_balances(const std::vector<std::string_view>& lines) {
  static const Regex dated(R"((?i)^\s*(?:kontostand|saldo)\s+(?:am|per|zum)\s+(\d{2})\.(\d{2})\.(\d{4}))");
  const Regex& amount_re = booking_amount_re();
  static const size_t sign = amount_re.group_number("sign"), num = amount_re.group_number("num");
  std::vector<DatedBalance> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The date pattern is tried after an optional short prefix word.
    std::string_view text = strip_short_prefix(lines[i]);
    std::optional<Match> m = dated.find(text);
    if (!m) continue;
    std::optional<double> amount;
    std::string_view rest = text.substr(m->end());
    if (std::optional<Match> a = amount_re.find(rest)) {
      if (auto value = parse_de_amount(a->group(num).value_or(""))) {
        auto s = a->group(sign);
        // The amount after the date counts only if its number converts. A sign other than "+"
        // negates it, and a suffix is not looked at here.
        amount = s && *s != "+" ? -*value : *value;
      }
    }
    // Otherwise the amount comes from line i+1, or from i+2 when that line holds none.
    if (!amount) amount = amount_from_caps(lines, i + 1);
    if (!amount) continue;
    // Groups 3, 2 and 1 are year, month and day, because the pattern reads day.month.year.
    out.push_back({u32_or_zero(m->group(3)), u32_or_zero(m->group(2)), u32_or_zero(m->group(1)), *amount});
  }
  return out;
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    // A CR before the newline is dropped, so CRLF text splits like LF text. A trailing newline
    // adds no empty last line, and empty text gives no lines.
    size_t end = feed > start && text[feed - 1] == '\r' ? feed - 1 : feed;
    lines.push_back(text.substr(start, end - start));
    start = feed + 1;
  }
  return lines;
}

// Drops a first word of at most three characters without digits when more text follows. For
// example, "Nr. Saldo alt" gives "Saldo alt", while "12 Saldo" and a lone word are returned only
// start-trimmed.
std::string_view strip_short_prefix(std::string_view text) {
  std::string_view u = trim_start(text);
  size_t gap_length = 0;
  size_t gap = find_white_space(u, &gap_length);
  if (u.empty() || gap == std::string_view::npos) return u;
  std::string_view word = u.substr(0, gap);
  bool has_digit = std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (char_count(word) > 3 || has_digit) return u;
  std::string_view rest = u.substr(gap + gap_length);
  if (trim(rest).empty()) return u;
  return trim_start(rest);
}

bool starts_with_any_ci(std::string_view text, const std::vector<std::string_view>& words) {
  std::string lowered = to_lower(trim(text));
  // Tried on the whole lowered line, then with a short prefix removed; the words must already be
  // lower case.
  return begins_with_any(lowered, words) || begins_with_any(strip_short_prefix(lowered), words);
}

const std::vector<std::string_view>& opening_balance_words() {
  static const std::vector<std::string_view> words = {"saldovortrag",         "alter kontostand", "alter saldo",
                                                      "anfangssaldo",         "saldo alt",        "startsaldo",
                                                      "dein alter kontostand"};
  return words;
}

const std::vector<std::string_view>& closing_balance_words() {
  static const std::vector<std::string_view> words = {"neuer kontostand", "neuer saldo", "endsaldo", "saldo neu",
                                                      "dein neuer kontostand"};
  return words;
}

const std::vector<std::string_view>& balance_line_words() {
  static const std::vector<std::string_view> words = {"saldovortrag",
                                                      "kontostand",
                                                      "alter saldo",
                                                      "neuer saldo",
                                                      "anfangssaldo",
                                                      "endsaldo",
                                                      "saldo alt",
                                                      "saldo neu",
                                                      "übertrag",
                                                      "summe",
                                                      "umsätze",
                                                      "startsaldo",
                                                      "dein alter kontostand",
                                                      "dein neuer kontostand",
                                                      "saldo per"};
  return words;
}

const Regex& column_gap_re() {
  static const Regex re(R"(\s{3,})");
  return re;
}

// The balance-line words lack "alter kontostand" and "neuer kontostand", so a statement's own
// opening or closing line would be gathered into the booking beside it. Every opening and closing
// phrase therefore marks a balance line too.
const std::vector<std::string_view>& balance_line_phrases() {
  static const std::vector<std::string_view> phrases = [] {
    std::vector<std::string_view> all = balance_line_words();
    for (const auto* list : {&opening_balance_words(), &closing_balance_words()})
      for (std::string_view word : *list)
        if (std::find(all.begin(), all.end(), word) == all.end()) all.push_back(word);
    return all;
  }();
  return phrases;
}

bool mentions_balance(std::string_view lowered) {
  // Every opening and closing phrase holds one of these (balance_test.cpp checks it).
  return contains(lowered, "saldo") || contains(lowered, "kontostand");
}

bool is_balance_line(std::string_view line) { return starts_with_any_ci(line, balance_line_phrases()); }

bool is_page_header(std::string_view line) {
  static const Regex page_number(R"(\b(seite|blatt)\s+\d+)");
  std::string lowered = to_lower(trim(line));
  // Column headings starting with these words count as page headers, as does "seite" or "blatt"
  // followed by a number anywhere in the line.
  for (std::string_view prefix : {"buchung", "datum", "bu-tag"})
    if (starts_with(lowered, prefix)) return true;
  return page_number.is_match(lowered);
}

// A closing phrase counts at the start of the line or at the start of any later column of the
// trimmed line; column 0 is skipped because the first check covers it.
bool has_new_balance_text(std::string_view line, const Regex& separator) {
  if (starts_with_any_ci(line, closing_balance_words())) return true;
  std::vector<std::string_view> columns = separator.split(trim(line));
  for (size_t k = 1; k < columns.size(); ++k)
    if (starts_with_any_ci(columns[k], closing_balance_words())) return true;
  return false;
}

BalancePair find_balances(const std::vector<std::string_view>& lines) {
  BalancePair result;
  std::vector<DatedBalance> dated = dated_balances(lines);
  // With two or more dated balances, the earliest gives the opening and the latest the closing;
  // stable_sort keeps line order among equal dates.
  if (dated.size() >= 2) {
    std::stable_sort(dated.begin(), dated.end(), [](const DatedBalance& a, const DatedBalance& b) {
      if (a.year != b.year) return a.year < b.year;
      if (a.month != b.month) return a.month < b.month;
      return a.day < b.day;
    });
    result.opening = dated.front().amount;
    result.closing = dated.back().amount;
  }

  const Regex& gap = column_gap_re();
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string lowered = to_lower(trim(lines[n]));
    // A line that holds no balance phrase neither begins with one nor has a column that does.
    if (!mentions_balance(lowered)) continue;
    std::string_view short_form = strip_short_prefix(lowered);
    auto begins = [&](const std::vector<std::string_view>& words) {
      return begins_with_any(lowered, words) || begins_with_any(short_form, words);
    };
    // Labelled lines override the dated values, and a later labelled line overrides an earlier
    // one.
    if (begins(opening_balance_words())) result.opening = amount_from_caps(lines, n);
    if (begins(closing_balance_words())) result.closing = amount_from_caps(lines, n);

    std::vector<std::string_view> columns = gap.split(trim(lines[n]));
    if (columns.size() < 2) continue;
    std::optional<std::vector<std::string_view>> values;  // the next non-empty line's columns, read once
    auto values_line = [&]() -> const std::vector<std::string_view>& {
      if (!values) {
        values.emplace();
        for (size_t v = n + 1; v < lines.size(); ++v) {
          if (trim(lines[v]).empty()) continue;
          *values = gap.split(trim(lines[v]));
          break;
        }
      }
      return *values;
    };
    for (size_t k = 1; k < columns.size(); ++k) {
      std::string column = to_lower(columns[k]);
      bool opening = begins_with_any(column, opening_balance_words());
      if (!opening && !begins_with_any(column, closing_balance_words())) continue;
      std::optional<double> amount = amount_from_text_caps(columns[k]);
      // When a labelled column holds no amount, the value comes from the same column of the next
      // non-empty line. This happens only if that line splits into the same number of columns, as
      // with a heading row above a value row.
      if (!amount && values_line().size() == columns.size()) amount = amount_from_text_caps(values_line()[k]);
      if (!amount) continue;
      (opening ? result.opening : result.closing) = amount;
    }
  }

  // A single dated balance is used only as the closing value, and only when no labelled closing
  // line was found.
  if (!result.closing && dated.size() == 1) result.closing = dated.front().amount;
  return result;
}

std::string_view status_text(ReconcileOutcome outcome) {
  switch (outcome) {
    case ReconcileOutcome::kOk:
      return "ok";
    case ReconcileOutcome::kMismatch:
      return "mismatch";
    case ReconcileOutcome::kUnknown:
      break;
  }
  return "unknown";
}

TextBalances text_balances(std::string_view text) { return text_balances(text, normalize_amounts(text)); }

TextBalances text_balances(std::string_view text, std::string_view normalized) {
  TextBalances balances;
  balances.of_lines = find_balances(split_lines(text));
  // When normalizing changed nothing, the second search is skipped and the first result reused.
  balances.of_statement = normalized == text ? balances.of_lines : find_balances(split_lines(normalized));
  return balances;
}

ReconcileOutcome reconcile_balance(std::string_view text, const std::vector<ParsedRow>& rows) {
  return reconcile_against(find_balances(split_lines(normalize_amounts(text))), rows);
}

ReconcileOutcome reconcile_against(const BalancePair& balances, const std::vector<ParsedRow>& rows) {
  if (!balances.opening || !balances.closing) return ReconcileOutcome::kUnknown;
  // Adding -0.0 leaves any opening value unchanged, a negative zero included, when there are no
  // rows.
  double sum = -0.0;
  // A row of type "in" adds its amount and every other type subtracts it, so the amount's
  // direction comes from the type.
  for (const ParsedRow& row : rows) sum = row.type == "in" ? sum + row.amount : sum - row.amount;
  double difference = (*balances.opening + sum) - *balances.closing;
  // For example, opening 100.00 with an "in" row of 50.00 and an "out" row of 30.00 against a
  // closing of 120.00 leaves a difference of 0, giving kOk; a gap of 0.01 gives kMismatch.
  return std::fabs(difference) < 0.005 ? ReconcileOutcome::kOk : ReconcileOutcome::kMismatch;
}

std::string status_of(std::string_view text, const std::vector<ParsedRow>& rows) {
  // With no rows there is nothing to check, so no balance search is made.
  if (rows.empty()) return "unknown";
  return std::string(status_text(reconcile_balance(text, rows)));
}

std::string status_against(const BalancePair& balances, const std::vector<ParsedRow>& rows) {
  if (rows.empty()) return "unknown";
  return std::string(status_text(reconcile_against(balances, rows)));
}

}  // namespace morvane::pdf_generic
