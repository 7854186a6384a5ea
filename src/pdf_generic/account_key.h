// account_key.h: the identifier a statement names its account by, in normal form: an IBAN without
// white space, "KARTE-" and the last four digits of a masked card number, or the digits of an
// account number. Identifiers behind a counterparty's name (Empfänger, creditor, ...) are not the
// statement's own. Pure; the patterns are built once and shared.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_generic/regex.h"

namespace morvane::pdf_generic {

// In priority order.
enum class AccountIdKind { kIban, kCard, kAccountNumber };

struct AccountIdHit {
  std::string text;
  AccountIdKind kind = AccountIdKind::kIban;
  size_t position = 0;  // byte offset in the line where the hit begins
  bool operator==(const AccountIdHit&) const = default;
};

struct AccountIdRegexes {
  const Regex& iban;
  const Regex& card;
  const Regex& account_number;
};
AccountIdRegexes account_id_regexes();

// The hits of one line: IBANs, then cards, then account numbers, each in match order.
std::vector<AccountIdHit> scan_account_ids(const AccountIdRegexes& regexes, std::string_view line);
// The first IBAN of the lines, else the first card, else the first account number.
std::optional<std::string> pick_account_key(const AccountIdRegexes& regexes,
                                            const std::vector<std::string_view>& lines);
// The key of a statement, from the lines before its first booking line (all lines when it has
// none); the empty text when none is found.
std::string find_account_key(std::string_view text);

}  // namespace morvane::pdf_generic
