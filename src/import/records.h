// records.h: the records of the statement import. Each brings its field table
// (json/record_fields.h), which its JSON form follows: every key present, in field order, also
// when a list or a text is empty. ParseCandidate stays inside the import and has no JSON form.
// Plain values: each owns its texts and lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/record_fields.h"

namespace morvane::import {

// One transaction line found in a statement, before the user reviews it.
struct ParsedRow {
  std::string date;
  std::string desc;
  double amount = 0;
  std::string type;
  std::string raw;
  bool operator==(const ParsedRow&) const = default;
};
constexpr auto json_fields(json::RecordTag<ParsedRow>) {
  using json::field;
  return json::fields<ParsedRow>("ParsedRow", field("date", &ParsedRow::date), field("desc", &ParsedRow::desc),
                                 field("amount", &ParsedRow::amount), field("type", &ParsedRow::type),
                                 field("raw", &ParsedRow::raw));
}

// Bookings a parser recognised and left out: inside a block of pending entries, or of amount zero.
struct SkipCounts {
  uint64_t pending = 0;
  uint64_t zero = 0;
  bool operator==(const SkipCounts&) const = default;
};
constexpr auto json_fields(json::RecordTag<SkipCounts>) {
  using json::field;
  return json::fields<SkipCounts>("SkipCounts", field("pending", &SkipCounts::pending),
                                  field("zero", &SkipCounts::zero));
}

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

// What one statement parser hands to the parser choice.
struct ParseCandidate {
  std::vector<ParsedRow> items;
  SkipCounts skipped;
  // The layout parser recognised both a debit and a credit column; the text parsers leave it false.
  bool has_debit_credit_columns = false;
};

}  // namespace morvane::import
