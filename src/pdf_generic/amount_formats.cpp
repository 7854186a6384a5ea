/*
 * Decides whether a text writes its amounts in English form and, if so, rewrites them into the
 * German form the parsers read. It also turns German amount texts and booking-amount matches into
 * signed numbers. normalize_amounts counts both forms, then rewrites each line with a named-group
 * pattern that regroups the integer part with dots and puts a comma before the cents. A number is
 * read only after a strict grammar check and under a C locale, so trailing text and the process
 * locale cannot change a value.
 */
#include "pdf_generic/amount_formats.h"

#include <locale.h>

#include <cstdlib>

#include "pdf_generic/regex.h"
#include "pdf_generic/statement_text.h"

namespace morvane::pdf_generic {
namespace {

const Regex& de_amount_re() {
  // A German amount with the characters around it, used only to count against the English amounts.
  static const Regex re(R"((?:^|[^\d.,])[-+−]?(?:\d{1,3}(?:\.\d{3})+|\d+),\d{2}(?:[^\d,]|$))");
  return re;
}

const Regex& en_amount_rewrite_re() {
  // Like the counting pattern but without the sign, and with named groups. pre and post keep the
  // characters around the amount so the rewrite can put them back.
  static const Regex re(R"((?P<pre>^|[^\d.,'’])(?P<int>\d{1,3}(?:['’,]\d{3})+|\d+)\.(?P<dec>\d{2})(?P<post>[^\d.]|$))");
  return re;
}

// The ASCII digits of `int` with a dot before every digit that has a multiple of three after it.
std::string grouped_digits(std::string_view integer) {
  std::string digits;
  for (char c : integer)
    if (c >= '0' && c <= '9') digits += c;
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // For example, "1,234567" gives the digits "1234567" and dots before positions 1 and 4, so
    // "1.234.567". Any commas or apostrophes in the input are dropped first.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

std::string rewrite_pass(std::string_view text) {
  const Regex& re = en_amount_rewrite_re();
  // Looked up once; the pattern is a function static, so these group numbers stay valid.
  static const size_t pre = re.group_number("pre"), integer = re.group_number("int"), dec = re.group_number("dec"),
                      post = re.group_number("post");
  std::string out;
  size_t copied = 0;
  for (const Match& m : re.find_all(text)) {
    // Copies the unmatched text between matches unchanged.
    out.append(text, copied, m.begin() - copied);
    out += m.group(pre).value_or("");
    out += grouped_digits(m.group(integer).value_or(""));
    out += ',';
    out += m.group(dec).value_or("");
    out += m.group(post).value_or("");
    copied = m.end();
  }
  out.append(text, copied);
  return out;
}

// The grammar of a decimal floating-point text: sign, digits with an optional point (at least
// one digit), optional exponent; or inf, infinity, nan in any case.
bool is_float_text(std::string_view s) {
  // Checked before strtod_l, which would otherwise read a valid leading part such as 12.5 out of
  // "12.50x", or accept hex forms.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::string_view rest = s.substr(i);
  auto lower_equals = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
      char c = a[k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != b[k]) return false;
    }
    return true;
  };
  if (lower_equals(rest, "inf") || lower_equals(rest, "infinity") || lower_equals(rest, "nan")) return true;
  auto digit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  size_t digits = 0;
  while (digit(i)) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  // A lone point or a lone sign has no digits and is refused.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  return i == s.size();
}

// Decimal point reading that no process locale can change.
double read_c_double(const std::string& text) {
  // Created once and never freed; strtod_l reads with it whatever locale setlocale has set for the
  // process.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace

std::optional<double> signed_booking_amount(const Match& m) {
  const Regex& re = booking_amount_re();
  static const size_t sign = re.group_number("sign"), num = re.group_number("num"), suf = re.group_number("suf");
  std::optional<double> value = parse_de_amount(m.group(num).value_or(""));
  if (!value) return std::nullopt;
  auto s = m.group(sign);
  // Any sign other than "+", such as "-" or U+2212, makes the value negative.
  if (s && *s != "+") return -*value;
  if (!s || *s == "+") {
    auto x = m.group(suf);
    // With no sign or with "+", a suffix "S" or "-" makes the value negative.
    if (x && (*x == "S" || *x == "-")) return -*value;
  }
  return value;
}

const Regex& en_amount_re() {
  // Before its decimal point: digits and group separators, after at most the character before the
  // amount and a sign.
  static const Regex re(
      kEnglishAmountPattern,
      KeyHint{'.', [](unsigned char c) { return (c >= '0' && c <= '9') || c == ',' || c == '\'' || c >= 0x80; }, 2});
  return re;
}

bool count_amount_formats(std::string_view text) {
  size_t english = en_amount_re().count(text);
  // Fewer than three English amounts never dominate: a German statement is not counted twice.
  if (english < 3) return false;
  // For example, 4 English and 2 German amounts give 4 > 4, which is false, so nothing is
  // rewritten; 5 English against 2 German would be rewritten.
  return english > 2 * de_amount_re().count(text);
}

// Two passes are needed because each match consumes the character after it. In "1.00 2.00" the
// blank is taken as the first amount's post, so "2.00" has no pre of its own and is only rewritten
// in the second pass.
std::string convert_en_amounts(std::string_view text) { return rewrite_pass(rewrite_pass(text)); }

std::string normalize_amounts(std::string_view text) {
  if (!count_amount_formats(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  while (start < text.size()) {
    // Each line keeps its newline, so the output joins back exactly; a last line without one runs
    // to the end.
    size_t feed = text.find('\n', start);
    size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
    out += convert_en_amounts(text.substr(start, end - start));
    start = end;
  }
  return out;
}

std::optional<double> parse_de_amount(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' || c == ' ') continue;
    // Skips the three bytes of the euro sign.
    if (text.substr(i, 3) == "€") {
      i += 2;
      continue;
    }
    // Other characters are kept as they are, so a minus sign U+2212 stays and makes the grammar
    // check fail.
    cleaned += c == ',' ? '.' : c;
  }
  if (!is_float_text(cleaned)) return std::nullopt;
  return read_c_double(cleaned);
}

std::optional<double> amount_from_caps(const std::vector<std::string_view>& lines, size_t index) {
  if (index >= lines.size()) return std::nullopt;
  std::optional<Match> m = booking_amount_re().find(lines[index]);
  // The amount may stand on the line after the label, as in layouts that put values on a second
  // row.
  if (!m && index + 1 < lines.size()) m = booking_amount_re().find(lines[index + 1]);
  if (!m) return std::nullopt;
  return signed_booking_amount(*m);
}

std::optional<double> amount_from_text_caps(std::string_view text) {
  std::optional<Match> m = booking_amount_re().find(text);
  if (!m) return std::nullopt;
  return signed_booking_amount(*m);
}

}  // namespace morvane::pdf_generic
