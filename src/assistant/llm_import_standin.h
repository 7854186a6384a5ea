// llm_import_standin.h: the statement import's result records and the three functions that the
// language-model fallback builds its result with. A stand-in with the import area's own names and
// signatures, to be deleted when that area lands (its reader and result assembly replace it).
// Until then the result carries the balance status "unknown" and no account key: the balance
// reconciliation and the account-key search belong to the import area and are not repeated here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "import/records.h"
#include "json/record_fields.h"

namespace morvane::import {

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

struct AccountSection {
  std::string label;
  std::string key;
  std::vector<ParsedRow> items;
  std::string saldo;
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

struct PdfParseResult {
  std::vector<ParsedRow> items;
  std::string saldo;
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

// White-space runs collapsed to one blank, ends trimmed; above 80 characters the first 77 and "...".
std::string compact_desc(std::string_view text);

// The cleaned model answer, one JSON array, as rows (elements without a date of at least 10
// bytes or without a positive amount are dropped). Fails with "LLM-Antwort ist kein gültiges
// JSON: " + the reader's text.
Result<std::vector<ParsedRow>> parse_llm_answer(std::string_view text);

// The result of the fallback from the statement text and the rows read from the answer.
PdfParseResult finish_item_result(std::string_view text, std::vector<ParsedRow> rows);

// {"items","saldo","skipped","accounts","account_key"}, compact.
std::string serialize_parse_result(const PdfParseResult& result);

}  // namespace morvane::import
