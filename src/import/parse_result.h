// parse_result.h: what a statement import hands to the front end. PdfParseResult holds the rows
// for review, their reconciliation status ("ok", "mismatch", "unknown"), the skipped counters, the
// accounts of a multi-account statement and the account key (the empty text when none, never
// null). The writers append compact JSON with every key in field order. Plain values.
#pragma once

#include <string>
#include <vector>

#include "pdf_generic/candidate.h"
#include "store/records.h"

namespace morvane::import {

using pdf_generic::SkipCounts;
using store::ParsedRow;

struct AccountSection {
  std::string label;
  std::string key;
  std::vector<ParsedRow> items;
  std::string saldo;
  SkipCounts skipped;
  bool operator==(const AccountSection&) const = default;
};

struct PdfParseResult {
  std::vector<ParsedRow> items;
  std::string saldo = "unknown";
  SkipCounts skipped;
  std::vector<AccountSection> accounts;
  std::string account_key;
  bool operator==(const PdfParseResult&) const = default;
};

// The result of a statement of several accounts: its first section moves to the top level, and
// every section is listed in `accounts`. Without sections the result stays as it is.
PdfParseResult adopt_first_account(PdfParseResult result, std::vector<AccountSection> sections);

void serialize_skipped(std::string& out, const SkipCounts& skipped);
void serialize_account_section(std::string& out, const AccountSection& section);
void serialize_parse_result(std::string& out, const PdfParseResult& result);
std::string parse_result_json(const PdfParseResult& result);

}  // namespace morvane::import
