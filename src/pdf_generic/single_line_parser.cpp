/*
 * Turns statement text in which each booking is one line ending in a German amount into parsed
 * rows. The lines are split once, and the pending-block marks and the per-line balance,
 * page-header and URL flags are all computed before any row is built. A first pass looks for any
 * minus sign. A second pass collects hits: date, amount, sign and the text before the date. A
 * third pass gives each hit the lines between it and its neighbouring hits as its description.
 * Direction comes from an explicit sign, else from the statement-wide minus flag or an income
 * word.
 */
#include "pdf_generic/single_line_parser.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "pdf_generic/amount_formats.h"
#include "pdf_generic/balance.h"
#include "pdf_generic/description.h"
#include "pdf_generic/pending_blocks.h"
#include "pdf_generic/statement_text.h"
#include "pdf_generic/unicode_text.h"

namespace morvane::pdf_generic {
namespace {

const Regex& single_line_re() {
  static const Regex re(
      R"((?P<d>\d{2})\.(?P<m>\d{2})\.(?P<y>\d{4}|\d{2})\s*(?:\d{2}\.\d{2}\.(?:\d{4}|\d{2})\s*)?(?P<sign>[-+−])?\s?(?P<num>\d{1,3}(?:\.\d{3})+,\d{2}|\d+,\d{2})\s*(?:EUR|€)?\s*\*?\s*$)");
  return re;
}

bool is_url_line(std::string_view line) {
  std::string_view t = trim(line);
  return starts_with(t, "http://") || starts_with(t, "https://");
}

enum class Sign { kNone, kPlus, kMinus };

struct Hit {
  std::string prefix;
  size_t line = 0;
  double amount = 0;
  uint32_t day = 0;
  uint32_t month = 0;
  int32_t year = 0;
  Sign sign = Sign::kNone;
};

}  // namespace

ParseCandidate parse_single_lines(std::string_view text) {
  const Regex& re = single_line_re();
  // Static like the regex itself, so the group numbers are looked up once per process.
  static const size_t g_d = re.group_number("d"), g_m = re.group_number("m"), g_y = re.group_number("y"),
                      g_sign = re.group_number("sign"), g_num = re.group_number("num");
  ParseCandidate out;
  std::vector<std::string_view> lines = split_lines(text);
  std::vector<bool> pending = pending_marks(
      lines.size(), [&](size_t i) { return lines[i]; }, [&](size_t j) { return is_page_header(lines[j]); });

  bool signed_statement = false;
  for (std::string_view line : lines) {
    std::optional<Match> m = re.find(line);
    auto s = m ? m->group(g_sign) : std::nullopt;
    if (s && (*s == "-" || *s == "−")) {
      signed_statement = true;
      break;
    }
  }

  std::vector<bool> balance(lines.size()), header(lines.size()), url(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    balance[i] = is_balance_line(lines[i]);
    header[i] = is_page_header(lines[i]);
    url[i] = is_url_line(lines[i]);
  }

  std::vector<Hit> hits;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (url[i] || balance[i]) continue;
    std::optional<Match> m = re.find(lines[i]);
    if (!m) continue;
    Hit hit;
    hit.day = static_cast<uint32_t>(ascii_number(m->group(g_d).value_or("")).value_or(0));
    hit.month = static_cast<uint32_t>(ascii_number(m->group(g_m).value_or("")).value_or(0));
    // Impossible days or months, and amounts that fail to parse, are dropped before the pending
    // and zero checks, so they count in neither skipped counter.
    if (hit.month < 1 || hit.month > 12 || hit.day < 1 || hit.day > 31) continue;
    std::string_view y = m->group(g_y).value_or("");
    uint64_t year = ascii_number(y).value_or(0);
    // A two-digit year is taken as 2000 plus its value: "24" gives 2024, "99" gives 2099.
    hit.year = char_count(y) == 4 ? static_cast<int32_t>(year) : static_cast<int32_t>(2000 + year);
    std::optional<double> amount = parse_de_amount(m->group(g_num).value_or(""));
    if (!amount) continue;
    if (pending[i]) {
      ++out.skipped.pending;
      continue;
    }
    if (*amount == 0.0) {
      ++out.skipped.zero;
      continue;
    }
    hit.amount = *amount;
    auto s = m->group(g_sign);
    hit.sign = !s ? Sign::kNone : *s == "+" ? Sign::kPlus : Sign::kMinus;
    // The prefix is everything before the match, so a line "Miete 03.02.2024 12,00" contributes
    // "Miete" to its description.
    hit.prefix = std::string(trim(lines[i].substr(0, m->begin())));
    hit.line = i;
    hits.push_back(std::move(hit));
  }

  // Lines that never join a description: blank, pending, URL, balance or page-header lines.
  auto junk = [&](size_t i) { return trim(lines[i]).empty() || pending[i] || url[i] || balance[i] || header[i]; };
  for (size_t k = 0; k < hits.size(); ++k) {
    const Hit& hit = hits[k];
    const size_t h = hit.line;
    std::vector<std::string> desc_parts;

    size_t start = k == 0 ? 0 : hits[k - 1].line + 1;
    size_t before_start = start;
    for (size_t i = start; i < h; ++i)
      if (junk(i)) before_start = i + 1;
    for (size_t i = before_start; i < h; ++i) desc_parts.emplace_back(trim(lines[i]));

    if (!hit.prefix.empty()) desc_parts.push_back(hit.prefix);

    // Lines after a hit are taken only when a blank line comes before the next hit. In that case,
    // the lines up to that blank line are used, minus the flagged ones. Without a blank line,
    // nothing after the hit joins.
    size_t next = k + 1 < hits.size() ? hits[k + 1].line : lines.size();
    for (size_t e = h + 1; e < next; ++e) {
      if (!trim(lines[e]).empty()) continue;
      for (size_t i = h + 1; i < e; ++i)
        if (!pending[i] && !url[i] && !balance[i] && !header[i]) desc_parts.emplace_back(trim(lines[i]));
      break;
    }

    std::string joined = join(desc_parts, kDescJoint);
    bool incoming = hit.sign == Sign::kPlus;
    // Only an unsigned amount falls back to the statement flag or the income words, which match
    // inside words too.
    if (hit.sign == Sign::kNone) incoming = signed_statement || income_word_re().is_match(joined);

    // The raw text is the trimmed booking line, cut to 120 characters.
    out.items.push_back(ParsedRow{iso_date(hit.year, hit.month, hit.day), clean_description(joined, false), hit.amount,
                                  incoming ? "in" : "out", std::string(first_chars(trim(lines[h]), 120))});
  }
  return out;
}

}  // namespace morvane::pdf_generic
