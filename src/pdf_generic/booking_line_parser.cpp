/*
 * Turns statement text into rows for statements whose bookings begin on a line with a
 * day-and-month date. The main loop walks the split lines. It gathers a date line and the lines
 * below it, up to the next date, balance or page-header line, and hands those pieces to
 * search_amount. search_amount takes the first amount as the booking and a second amount in the
 * same piece as the printed balance. The year comes from the date or from the statement period,
 * and the description from the text around the amount or else from look_back. A running balance,
 * started at the opening balance, lets check_against_balance flip a direction that the printed
 * balance contradicts.
 */
#include "pdf_generic/booking_line_parser.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "pdf_generic/amount_formats.h"
#include "pdf_generic/balance.h"
#include "pdf_generic/description.h"
#include "pdf_generic/statement_text.h"
#include "pdf_generic/unicode_text.h"

namespace morvane::pdf_generic {
namespace {

// Groups: 1 is the day, 2 the month, 3 the optional two- or four-digit year, 4 the text after the
// dates; a second date is matched but not captured.
const Regex& booking_date_re() {
  static const Regex re(
      R"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{4}|\d{2})?(?:\s+\d{1,2}\.\d{1,2}\.(?:\d{4}|\d{2})?)?(?:\s+(.*))?$)");
  return re;
}

// kUndecided means the amount carries neither sign nor S/H suffix, so parse_booking_lines decides.
enum class Direction { kOut, kIn, kUndecided };

// What the amount search found in one booking's pieces.
struct AmountFind {
  double amount = 0;
  Direction direction = Direction::kUndecided;
  std::optional<double> balance;
};

// Both the ASCII hyphen and the Unicode minus sign count as minus.
bool is_minus(std::optional<std::string_view> sign) { return sign && (*sign == "-" || *sign == "−"); }

// Runs the amount search over the pieces in order, filling the description parts.
std::optional<AmountFind> search_amount(const std::vector<std::string>& pieces, std::vector<std::string>& desc_parts) {
  const Regex& re = booking_amount_re();
  static const size_t sign = re.group_number("sign"), num = re.group_number("num"), suf = re.group_number("suf");
  std::optional<AmountFind> found;
  for (const std::string& piece : pieces) {
    // A blank piece ends the booking's text once an amount is found; before that it is skipped.
    if (piece.empty()) {
      if (found) break;
      continue;
    }
    if (found) {
      desc_parts.push_back(piece);
      continue;
    }
    std::optional<Match> first = re.find(piece);
    if (!first) {
      desc_parts.push_back(piece);
      continue;
    }
    // A match whose number does not parse is kept as text, and the search goes on.
    std::optional<double> value = parse_de_amount(first->group(num).value_or(""));
    if (!value) {
      desc_parts.push_back(piece);
      continue;
    }
    AmountFind f;
    f.amount = std::fabs(*value);
    auto s = first->group(sign);
    auto x = first->group(suf);
    // An outgoing mark wins on either side: a "-" or "S" suffix, then a minus sign, and only then
    // "+"/"H" or a plus sign, so "-12,00 H" and "+12,00 S" are both outgoing.
    if (x && (*x == "-" || *x == "S")) {
      f.direction = Direction::kOut;
    } else if (is_minus(s)) {
      f.direction = Direction::kOut;
    } else if (x && (*x == "+" || *x == "H")) {
      f.direction = Direction::kIn;
    } else if (s && *s == "+") {
      f.direction = Direction::kIn;
    }
    if (std::optional<Match> second = re.find(piece, first->end()))
      f.balance = signed_booking_amount(*second);  // the balance after the booking
    // Only the text before the amount joins the description; whatever follows the amount in that
    // piece is dropped.
    std::string_view before = trim(std::string_view(piece).substr(0, first->begin()));
    if (!before.empty()) desc_parts.emplace_back(before);
    found = f;
  }
  return found;
}

// A dash, a hyphen that starts no amount, or "bis " after the date marks a period such as "01.01.
// – 31.01.", not a booking.
bool is_period_rest(std::string_view rest) {
  if (starts_with(rest, "\u2013") || starts_with(rest, "\u2014")) return true;
  if (starts_with(rest, "-") && !booking_amount_re().is_match(rest)) return true;
  // Each character lower-cases to at least one, so the first four decide.
  return starts_with(to_lower(first_chars(rest, 4)), "bis ");
}

// Up to three lines directly above a date line that has no text of its own.
std::vector<std::string> look_back(const std::vector<std::string_view>& lines, size_t i) {
  std::vector<std::string> taken;
  // Walks upward from line i-1; inserting at the front keeps the taken lines in printed order.
  for (size_t k = i; k > 0 && taken.size() < 3; --k) {
    std::string_view line = trim(lines[k - 1]);
    if (line.empty() || booking_date_re().is_match(lines[k - 1]) || is_balance_line(line) || is_page_header(line))
      break;
    taken.insert(taken.begin(), std::string(line));
  }
  return taken;
}

}  // namespace

ParseCandidate parse_booking_lines(std::string_view text) {
  return parse_booking_lines(text, find_balances(split_lines(text)).opening);
}

ParseCandidate parse_booking_lines(std::string_view text, std::optional<double> opening) {
  static const Regex minus_amount(R"((?:^|\s)[-−]\d{1,3}(?:\.\d{3})*,\d{2})");
  const Regex& date_re = booking_date_re();
  ParseCandidate out;

  std::optional<StatementPeriod> period = statement_year(text);
  std::vector<std::string_view> lines = split_lines(text);
  std::optional<double> running = opening;

  // Decided once, at the first date line that is not a balance line: any minus amount anywhere in
  // the text makes unsigned amounts incoming. Without such a line it stays false.
  bool signed_statement = false;
  for (std::string_view line : lines) {
    if (!date_re.is_match(line) || is_balance_line(line)) continue;
    signed_statement = minus_amount.is_match(text);
    break;
  }

  size_t i = 0;
  std::optional<Match> next_date;  // the match of the date line that ended the booking before
  while (i < lines.size()) {
    // Reusing the match that stopped the previous block saves matching that line twice.
    std::optional<Match> date = next_date ? std::move(next_date) : date_re.find(lines[i]);
    next_date.reset();
    if (!date) {
      ++i;
      continue;
    }
    std::string_view rest = trim(date->group(4).value_or(""));
    if (is_period_rest(rest)) {
      ++i;
      continue;
    }
    uint32_t day = static_cast<uint32_t>(ascii_number(date->group(1).value_or("")).value_or(0));
    uint32_t month = static_cast<uint32_t>(ascii_number(date->group(2).value_or("")).value_or(0));

    // The date line's own text is the first piece, even when it is empty.
    std::vector<std::string> pieces{std::string(rest)};
    size_t j = i + 1;
    for (; j < lines.size(); ++j) {
      next_date = date_re.find(lines[j]);
      if (next_date || is_balance_line(lines[j]) || is_page_header(lines[j])) break;
      pieces.emplace_back(trim(lines[j]));
    }
    const size_t booking_line = i;
    // i moves past the block before the date is checked, so a rejected date also drops its
    // continuation lines.
    i = j;

    if (month < 1 || month > 12 || day < 1 || day > 31) continue;
    int32_t year = 0;
    if (auto y = date->group(3)) {
      uint64_t value = ascii_number(*y).value_or(0);
      // Two-digit years are read as 20xx ("24" gives 2024); without a year the statement period
      // supplies one for the month, and without a period the booking is dropped.
      year = char_count(*y) == 4 ? static_cast<int32_t>(value) : static_cast<int32_t>(2000 + value);
    } else if (period) {
      year = complete_year(*period, month);
    } else {
      continue;
    }

    std::vector<std::string> desc_parts;
    std::optional<AmountFind> found = search_amount(pieces, desc_parts);
    if (!found) continue;
    // Zero amounts are the only bookings counted as skipped here.
    if (found->amount == 0.0) {
      ++out.skipped.zero;
      continue;
    }
    if (desc_parts.empty()) desc_parts = look_back(lines, booking_line);

    std::string joined = join(desc_parts, kDescJoint);
    bool incoming = found->direction == Direction::kIn;
    if (found->direction == Direction::kUndecided) incoming = signed_statement || income_word_re().is_match(joined);
    // check is true, so even a signed direction flips when the printed balance demands it; running
    // then follows the booking.
    running = check_against_balance(running, found->balance, found->amount, true, incoming);

    std::vector<std::string> raw_pieces;
    for (const std::string& piece : pieces)
      if (!piece.empty()) raw_pieces.push_back(piece);
    // raw holds the non-empty pieces joined by single spaces, cut to 120 characters.
    std::string raw(first_chars(join(raw_pieces, " "), 120));

    out.items.push_back(ParsedRow{iso_date(year, month, day), clean_description(joined, true), found->amount,
                                  incoming ? "in" : "out", std::move(raw)});
  }
  return out;
}

}  // namespace morvane::pdf_generic
