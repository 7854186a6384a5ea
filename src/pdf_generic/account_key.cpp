/*
 * Finds the identifier a statement uses for its own account. Each line is scanned with three
 * shared patterns: IBANs, masked card numbers and labelled account numbers. A hit that has a
 * counterparty word before it is dropped, and each kept hit is put into a normal form.
 * pick_account_key gathers the hits of many lines and returns the first hit of the
 * highest-priority kind. find_account_key first cuts the text at its first booking line, so
 * identifiers inside bookings are never seen. account_id_regexes returns references to function
 * statics, so the patterns are compiled once and the returned struct stays valid.
 */
#include "pdf_generic/account_key.h"

#include <algorithm>

#include "pdf_generic/balance.h"
#include "pdf_generic/statement_text.h"
#include "pdf_generic/unicode_text.h"
#include "system/utilities.h"

namespace morvane::pdf_generic {
namespace {

// Looks at the whole lowered line up to the hit, so a counterparty word anywhere before it rejects
// the hit, not only one right next to it; a line "Empfänger: " followed by an IBAN yields nothing.
bool behind_counterparty(std::string_view line, size_t position) {
  static constexpr std::string_view kWords[] = {"gläubiger",    "glaeubiger", "creditor", "empfänger", "empfaenger",
                                                "auftraggeber", "referenz",   "mandat",   "payee",     "beneficiary"};
  std::string before = to_lower(line.substr(0, position));
  return std::any_of(std::begin(kWords), std::end(kWords), [&](std::string_view w) { return contains(before, w); });
}

// The bullet is three bytes in UTF-8, so the index skips its two trailing bytes. Digits and '+',
// which the card pattern also accepts, are not counted.
size_t mask_characters(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '*' || c == '#' || c == 'x' || c == 'X') {
      ++count;
    } else if (text.substr(i, 3) == "\u2022") {
      ++count;
      i += 2;
    }
  }
  return count;
}

}  // namespace

AccountIdRegexes account_id_regexes() {
  static const Regex iban(R"(\b([A-Z]{2}\d{2}(?:\s?[A-Z0-9]{4}){3,7}(?:\s?[A-Z0-9]{1,3})?)\b)");
  static const Regex card(R"((?:^|\s)\d{4}\s?((?:[*#xX•+\d]{1,4}\s?){2,3})(\d{4})\b|[*#xX•]{6,}\s?(\d{4})\b)");
  static const Regex account_number(
      R"((?i)\b(?:konto-?nr\.?|kontonummer|account\s+(?:no\.?|number))\s*:?\s*(\d[\d ]{5,}\d))");
  return {iban, card, account_number};
}

std::vector<AccountIdHit> scan_account_ids(const AccountIdRegexes& regexes, std::string_view line) {
  std::vector<AccountIdHit> hits;
  for (const Match& m : regexes.iban.find_all(line)) {
    size_t position = m.group_begin(1);
    if (behind_counterparty(line, position)) continue;
    hits.push_back({system::strip_whitespace(m.group(1).value_or("")), AccountIdKind::kIban, position});
  }
  for (const Match& m : regexes.card.find_all(line)) {
    std::optional<std::string_view> digits;
    if (auto masked = m.group(1)) {
      // A run with two or fewer mask characters is taken as a plain number, not a masked card. For
      // example, "1234 5678 9012 3456" captures "5678 9012 " with no mask character and is
      // skipped.
      if (mask_characters(*masked) <= 2) continue;
      digits = m.group(2);
    } else {
      // This is the second alternative of the card pattern: six or more mask characters before the
      // last four digits.
      digits = m.group(3);
    }
    if (behind_counterparty(line, m.begin())) continue;
    // Card keys keep only the last four digits, so two different maskings of one card give the
    // same key.
    hits.push_back({"KARTE-" + std::string(digits.value_or("")), AccountIdKind::kCard, m.begin()});
  }
  for (const Match& m : regexes.account_number.find_all(line)) {
    if (behind_counterparty(line, m.begin())) continue;
    std::string digits;
    // Drops the blanks the pattern allows inside the number.
    for (char c : m.group(1).value_or(""))
      if (c >= '0' && c <= '9') digits += c;
    hits.push_back({digits, AccountIdKind::kAccountNumber, m.begin()});
  }
  return hits;
}

std::optional<std::string> pick_account_key(const AccountIdRegexes& regexes,
                                            const std::vector<std::string_view>& lines) {
  std::vector<AccountIdHit> hits;
  for (std::string_view line : lines) {
    std::vector<AccountIdHit> found = scan_account_ids(regexes, line);
    hits.insert(hits.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  // Priority follows the kind, not the line, so an IBAN on a later line wins over a card on the
  // first.
  for (AccountIdKind kind : {AccountIdKind::kIban, AccountIdKind::kCard, AccountIdKind::kAccountNumber}) {
    auto it = std::find_if(hits.begin(), hits.end(), [&](const AccountIdHit& h) { return h.kind == kind; });
    if (it != hits.end()) return it->text;
  }
  return std::nullopt;
}

std::string find_account_key(std::string_view text) {
  std::vector<std::string_view> lines = split_lines(text);
  // Everything from the first booking line on is dropped. When there is no booking line, find_if
  // returns end and nothing is erased.
  lines.erase(std::find_if(lines.begin(), lines.end(), is_booking_line), lines.end());
  return pick_account_key(account_id_regexes(), lines).value_or("");
}

}  // namespace morvane::pdf_generic
