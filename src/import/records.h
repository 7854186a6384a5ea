// records.h: what an import command replies, built from the parsers' rows (pdf_generic/records.h).
// Each brings its field table (json/record_fields.h), which its JSON form follows: every key
// present, in field order, also when a list or a text is empty. Plain values: each owns its texts
// and lists.
#pragma once

#include <string>
#include <vector>

#include "json/record_fields.h"
#include "pdf_generic/records.h"

namespace morvane::import {

using pdf_generic::ParsedRow;
using pdf_generic::SkipCounts;

// One account of a statement that holds several.
struct AccountSection {
  std::string label;
  std::string key;  // account key, empty when none was found
  std::vector<ParsedRow> items;
  std::string saldo;  // "ok", "mismatch" or "unknown"
  SkipCounts skipped;
  bool operator==(const AccountSection&) const = default;
};
constexpr auto json_fields(json::RecordTag<AccountSection>) {
  using json::field;
  return json::fields<AccountSection>("AccountSection", field("label", &AccountSection::label),
                                      field("key", &AccountSection::key), field("items", &AccountSection::items),
                                      field("saldo", &AccountSection::saldo),
                                      field("skipped", &AccountSection::skipped));
}

// What an import command replies: the rows for review, their reconciliation status, the skipped
// counters, the accounts of a multi-account statement and the account key (never null).
struct PdfParseResult {
  std::vector<ParsedRow> items;
  std::string saldo = "unknown";
  SkipCounts skipped;
  std::vector<AccountSection> accounts;
  std::string account_key;
  bool operator==(const PdfParseResult&) const = default;
};
constexpr auto json_fields(json::RecordTag<PdfParseResult>) {
  using json::field;
  return json::fields<PdfParseResult>(
      "PdfParseResult", field("items", &PdfParseResult::items), field("saldo", &PdfParseResult::saldo),
      field("skipped", &PdfParseResult::skipped), field("accounts", &PdfParseResult::accounts),
      field("account_key", &PdfParseResult::account_key));
}

}  // namespace morvane::import
