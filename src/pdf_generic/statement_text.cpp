/*
 * Shared helpers for the statement parsers. They cover function-local static regexes built on
 * first use, a checked ASCII digit reader, the statement-period finder whose result complete_year
 * consumes, booking-line flags, and the description, join and ISO-date formatters. None of them
 * keeps state between calls apart from the built regexes.
 */
#include "pdf_generic/statement_text.h"

#include "base/utf8.h"
#include "pdf_generic/unicode_text.h"

namespace morvane::pdf_generic {
namespace {

// Yields none if any group is absent or not ASCII digits. The month is stored as read, without a
// range check.
std::optional<StatementPeriod> period_of(std::optional<std::string_view> start_year,
                                         std::optional<std::string_view> start_month,
                                         std::optional<std::string_view> end_year) {
  auto sy = ascii_number(start_year.value_or(""));
  auto sm = ascii_number(start_month.value_or(""));
  auto ey = ascii_number(end_year.value_or(""));
  if (!sy || !sm || !ey) return std::nullopt;
  return StatementPeriod{static_cast<int32_t>(*sy), static_cast<uint32_t>(*sm), static_cast<int32_t>(*ey)};
}

}  // namespace

const Regex& booking_amount_re() {
  // Before its decimal comma: digits and group dots, after at most the character before the
  // amount, a sign and one white space.
  static const Regex re(
      kBookingAmountPattern,
      KeyHint{',', [](unsigned char c) { return (c >= '0' && c <= '9') || c == '.' || c >= 0x80; }, 3});
  return re;
}

const Regex& sepa_ref_re() {
  static const Regex re(R"((?i)\b(EREF|MREF|CRED|KREF)[:\s]+\S+)");
  return re;
}

const Regex& income_word_re() {
  static const Regex re("(?i)gutschrift|gehalt|lohn|eingang|erstattung|zinsen|rente");
  return re;
}

std::optional<uint64_t> ascii_number(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Checks before multiplying, so value * 10 + 9 can never wrap. The bound is tested before the
    // digit is known.
    if (value > (UINT64_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// Tried in order: an explicit period, then the statement number, then the first full date. The
// last two give a one-year period starting in month 1.
std::optional<StatementPeriod> statement_year(std::string_view text) {
  static const Regex period(R"((\d{2})\.(\d{2})\.(\d{4})\s*(?:[–—-]|bis)\s*\d{2}\.\d{2}\.(\d{4}))");
  static const Regex number(R"((?i)Kontoauszug(?:\s+Nr\.?)?\s+\d{1,2}\s*/\s*(\d{4}))");
  static const Regex full_date(R"(\b\d{2}\.\d{2}\.(\d{4})\b)");
  if (auto m = period.find(text)) return period_of(m->group(3), m->group(2), m->group(4));
  // The statement number is tried before any full date, and the first regex that matches decides.
  for (const Regex* re : {&number, &full_date}) {
    if (auto m = re->find(text)) {
      auto year = m->group(1);
      return period_of(year, "1", year);
    }
  }
  return std::nullopt;
}

// Example: period 01.12.2023–31.01.2024 is {2023, 12, 2024}, so month 12 gives 2023 and month 1
// gives 2024. Within one year, every month gives the end year.
int32_t complete_year(const StatementPeriod& period, uint32_t month) {
  if (period.start_year != period.end_year && month >= period.start_month) return period.start_year;
  return period.end_year;
}

bool is_booking_line(std::string_view line) {
  // Day and month may have one or two digits, and the line must also contain an amount anywhere.
  static const Regex date_start(R"(^\s*\d{1,2}\.\d{1,2}\.)");
  return date_start.is_match(line) && booking_amount_re().is_match(line);
}

std::vector<bool> booking_line_flags(const std::vector<std::string_view>& lines) {
  std::vector<bool> flags;
  flags.reserve(lines.size());
  for (std::string_view line : lines) flags.push_back(is_booking_line(line));
  return flags;
}

std::string compact_desc(std::string_view text) {
  std::string out;
  for (std::string_view piece : split_white_space(text)) {
    if (!out.empty()) out += ' ';
    out += piece;
  }
  // Example: a 100-character description becomes its first 77 characters plus "...", 80 in all.
  if (out.size() <= 80 || char_count(out) <= 80) return out;  // no more characters than bytes
  std::string cut(first_chars(out, 77));
  cut += "...";
  return cut;
}

std::string join(const std::vector<std::string>& pieces, std::string_view joint) {
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += joint;
    out += pieces[i];
  }
  return out;
}

std::string iso_date(int32_t year, uint32_t month, uint32_t day) {
  // Formatted by hand: one row each, and printf's parsing of its format costs more than the rest.
  // As "%04d": at least four characters, a minus sign among them, zeros after it.
  std::string out;
  if (year < 0) out += '-';
  // Widened to 64 bits before negating, so the most negative int32 cannot overflow.
  std::string digits = std::to_string(year < 0 ? -static_cast<int64_t>(year) : static_cast<int64_t>(year));
  // Example: year 5 gives "0005", year -5 gives "-005", and year 2024 gets no padding.
  out.append(out.size() + digits.size() < 4 ? 4 - out.size() - digits.size() : 0, '0') += digits;
  auto two = [&](uint32_t value) {
    out += '-';
    // Month and day are not range-checked. They are only padded to two digits: 3 gives "-03", 12
    // gives "-12".
    if (value < 10) out += '0';
    out += std::to_string(value);
  };
  two(month);
  two(day);
  return out;
}

}  // namespace morvane::pdf_generic
