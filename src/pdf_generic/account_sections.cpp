/*
 * Splits a statement's lines into one span per account. A section starts at an opening-balance
 * line that comes first or follows a closing-balance line. Each section gets a head of up to five
 * lines above that line, and its lines run to the next section's head. From its head a section
 * takes a base label from an account-type word and a key: its own identifier, or else one matched
 * from the identifiers before the first head. find_balances supplies its opening and closing
 * amounts. Neighbouring sections that continue each other are merged, and labels that still repeat
 * get a running number.
 */
#include "pdf_generic/account_sections.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "pdf_generic/account_key.h"
#include "pdf_generic/balance.h"
#include "pdf_generic/statement_text.h"
#include "pdf_generic/unicode_text.h"

namespace morvane::pdf_generic {
namespace {

// Holds one section while it is built. start and end are line indices with end exclusive.
// key_from_head tells whether the key came from the head's own identifier or from the preamble.
struct SectionEntry {
  std::optional<double> opening;
  std::string key;
  bool key_from_head = false;
  size_t start = 0;
  size_t end = 0;
  std::string label;  // base label
  std::optional<double> closing;
};

// An identifier from the preamble together with the text before it on its line. It lets a section
// head that names the account without its number still find the key.
struct LabeledIdentifier {
  std::string label;  // lower case
  std::string key;
};

struct AccountType {
  std::string_view sought;
  std::string_view label;
};
// Each lowered head line is searched against this table in order, and the first entry contained
// gives the label; "visa" and "mastercard" both map to Kreditkarte.
constexpr AccountType kAccountTypes[] = {
    {"girokonto", "Girokonto"},
    {"tagesgeld", "Tagesgeld"},
    {"festgeld", "Festgeld"},
    {"sparkonto", "Sparkonto"},
    {"sparbuch", "Sparbuch"},
    {"kreditkarte", "Kreditkarte"},
    {"visa", "Kreditkarte"},
    {"mastercard", "Kreditkarte"},
    {"verrechnungskonto", "Verrechnungskonto"},
    {"geschäftskonto", "Geschäftskonto"},
    {"gemeinschaftskonto", "Gemeinschaftskonto"},
    {"kontokorrent", "Kontokorrent"},
    {"credit card", "Credit card"},
    {"savings", "Savings"},
    {"current account", "Current account"},
    {"checking", "Checking"},
};

// A line starting with a day.month date, taken as a booking when walking upward for a head.
const Regex& booking_start_re() {
  static const Regex re(R"(^\s*\d{1,2}\.\d{1,2}\.)");
  return re;
}

const Regex& section_page_header_re() {
  static const Regex re(R"((?i)\b(seite|blatt)\s+\d+)");
  return re;
}

std::string_view first_word(std::string_view text) {
  size_t gap = find_white_space(text);
  return gap == std::string_view::npos ? text : text.substr(0, gap);
}

// The first line index of section k's head: up to five non-empty lines above its opening line.
size_t head_start(const std::vector<std::string_view>& lines, const std::vector<bool>& closing,
                  const std::vector<size_t>& starts, size_t k) {
  // The head never reaches back to the previous section's opening line or above it. Empty lines
  // are passed without counting toward the five.
  const size_t floor = k == 0 ? 0 : starts[k - 1] + 1;
  size_t e = starts[k];
  size_t count = 0;
  while (e > floor) {
    std::string_view above = trim(lines[e - 1]);
    if (above.empty()) {
      --e;
      continue;
    }
    // The walk stops at a booking date, a closing-balance line, a booking amount or a page header,
    // so the previous section's last lines stay out of this head.
    if (booking_start_re().is_match(above) || closing[e - 1] || booking_amount_re().is_match(above) ||
        section_page_header_re().is_match(above))
      break;
    --e;
    if (++count == 5) break;
  }
  while (e < starts[k] && trim(lines[e]).empty()) ++e;
  return e;
}

std::vector<LabeledIdentifier> preamble_identifiers(const AccountIdRegexes& regexes,
                                                    const std::vector<std::string_view>& lines, size_t end) {
  std::vector<LabeledIdentifier> out;
  for (size_t i = 0; i < end; ++i) {
    std::vector<AccountIdHit> hits = scan_account_ids(regexes, lines[i]);
    if (hits.empty()) continue;
    // Only the leftmost hit of a line counts, whatever its kind, because its label is the text
    // before it.
    const AccountIdHit* nearest = &hits[0];
    for (const AccountIdHit& hit : hits)
      if (hit.position < nearest->position) nearest = &hit;
    std::string_view label = trim(lines[i].substr(0, nearest->position));
    while (!label.empty() && label.back() == ':') label.remove_suffix(1);
    label = trim(label);
    // Labels under four characters, such as an empty one or "Nr", are too short to match a head
    // reliably and are skipped.
    if (char_count(label) < 4) continue;
    out.push_back({to_lower(label), nearest->text});
  }
  return out;
}

std::string base_label(const std::vector<std::string_view>& head) {
  for (std::string_view line : head) {
    std::string lowered = to_lower(line);
    for (const AccountType& type : kAccountTypes)
      if (contains(lowered, type.sought)) return std::string(type.label);
  }
  // A head with no account-type word gets the generic label.
  return "Konto";
}

// The key of a head without an identifier of its own, from the identifiers of the preamble.
std::string preamble_key(const std::vector<LabeledIdentifier>& preamble, const std::vector<std::string_view>& head) {
  std::vector<std::string> head_lower;
  for (std::string_view line : head) head_lower.push_back(to_lower(trim(line)));

  // Because of >=, a later label of equal length replaces an earlier one, so ties go to the last
  // preamble entry.
  const LabeledIdentifier* longest = nullptr;
  for (const LabeledIdentifier& id : preamble) {
    bool prefix = std::any_of(head_lower.begin(), head_lower.end(),
                              [&](const std::string& line) { return starts_with(line, id.label); });
    if (prefix && (longest == nullptr || id.label.size() >= longest->label.size())) longest = &id;
  }
  if (longest != nullptr) return longest->key;

  // This is the second try. It uses a preamble label whose first word has at least four
  // characters, is not the first word of any other preamble label, and is the first word of some
  // head line.
  for (size_t a = 0; a < preamble.size(); ++a) {
    std::string_view word = first_word(preamble[a].label);
    if (char_count(word) < 4) continue;
    bool shared = false;
    for (size_t b = 0; b < preamble.size(); ++b) shared = shared || (b != a && first_word(preamble[b].label) == word);
    if (shared) continue;
    bool in_head = std::any_of(head_lower.begin(), head_lower.end(),
                               [&](const std::string& line) { return first_word(line) == word; });
    if (in_head) return preamble[a].key;
  }
  return "";
}

bool continues(const SectionEntry& last, const SectionEntry& next) {
  if (last.key_from_head && next.key_from_head) return last.key == next.key;
  if (last.label != next.label) return false;
  if (!next.key.empty() && next.key == last.key) return true;
  return last.closing && next.opening && std::fabs(*last.closing - *next.opening) < 0.005;
}

}  // namespace

std::vector<SectionSpan> split_account_sections(const std::vector<std::string_view>& lines) {
  const size_t n = lines.size();
  std::vector<bool> booking = booking_line_flags(lines);
  std::vector<bool> closing(n);
  for (size_t i = 0; i < n; ++i) closing[i] = has_new_balance_text(lines[i], column_gap_re());

  std::vector<size_t> starts;
  bool closed = false;
  for (size_t i = 0; i < n; ++i) {
    // An opening line starts a section only if it is the first one or the current section has
    // already seen a closing line. Further opening lines before that, such as a carry-over on a
    // new page, stay in the same section.
    if (starts_with_any_ci(lines[i], opening_balance_words())) {
      if (starts.empty() || closed) starts.push_back(i);
      closed = false;
    }
    if (closing[i] && !starts.empty()) closed = true;
  }
  // With a single account there is nothing to split, so callers get an empty list.
  if (starts.size() < 2) return {};

  std::vector<size_t> heads(starts.size());
  for (size_t k = 0; k < starts.size(); ++k) heads[k] = head_start(lines, closing, starts, k);

  const AccountIdRegexes regexes = account_id_regexes();
  // The preamble is every line before the first section's head.
  std::vector<LabeledIdentifier> preamble = preamble_identifiers(regexes, lines, heads[0]);

  std::vector<SectionEntry> entries;
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t s = starts[k];
    const size_t end = k + 1 < starts.size() ? heads[k + 1] : n;
    // No head runs past s + 12, so neither search needs to look further.
    size_t head_end = std::min(s + 12, end);
    // The head used for key and label ends at the first booking line, or at a closing line after
    // s, whichever comes first.
    for (size_t i = s; i < head_end; ++i) {
      if (booking[i] || (i > s && closing[i])) {
        head_end = i;
        break;
      }
    }
    std::vector<std::string_view> head(lines.begin() + static_cast<std::ptrdiff_t>(heads[k]),
                                       lines.begin() + static_cast<std::ptrdiff_t>(std::max(head_end, heads[k])));

    SectionEntry entry;
    entry.label = base_label(head);
    if (std::optional<std::string> key = pick_account_key(regexes, head)) {
      entry.key = *key;
      entry.key_from_head = true;
    } else {
      entry.key = preamble_key(preamble, head);
    }
    std::vector<std::string_view> own(lines.begin() + static_cast<std::ptrdiff_t>(heads[k]),
                                      lines.begin() + static_cast<std::ptrdiff_t>(end));
    // Balances are read over the whole section, head included, so a dated balance line in the head
    // counts too.
    BalancePair balances = find_balances(own);
    entry.opening = balances.opening;
    entry.closing = balances.closing;
    entry.start = k == 0 ? 0 : heads[k];
    entry.end = end;

    // A merged section keeps the first part's label, key and opening balance, and takes the later
    // part's end and closing balance.
    if (!entries.empty() && continues(entries.back(), entry)) {
      entries.back().end = entry.end;
      entries.back().closing = entry.closing;
    } else {
      entries.push_back(std::move(entry));
    }
  }

  std::vector<SectionSpan> spans;
  std::map<std::string, size_t> totals;
  for (const SectionEntry& entry : entries) {
    std::string label = entry.label;
    if (!entry.key.empty()) {
      // A keyed label gets an ellipsis and the key's last four characters, for example "Tagesgeld
      // …4321".
      label += " \u2026";
      label += last_chars(entry.key, 4);
    }
    ++totals[label];
    spans.push_back({entry.key, std::move(label), entry.start, entry.end});
  }
  std::map<std::string, size_t> seen;
  for (SectionSpan& span : spans) {
    // Only labels used more than once get a number, counted in document order: two plain "Konto"
    // spans become "Konto (1)" and "Konto (2)".
    if (totals[span.label] < 2) continue;
    size_t number = ++seen[span.label];
    span.label += " (" + std::to_string(number) + ")";
  }
  return spans;
}

}  // namespace morvane::pdf_generic
