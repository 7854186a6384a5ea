#include "import/parse_result.h"

#include "json/writer.h"
#include "store/record_json.h"

namespace morvane::import {
namespace {

void key(std::string& out, const char* name, bool first = false) {
  if (!first) out += ',';
  json::write_string(out, name);
  out += ':';
}

void rows(std::string& out, const std::vector<ParsedRow>& items) { store::serialize_list(out, items); }

}  // namespace

PdfParseResult adopt_first_account(PdfParseResult result, std::vector<AccountSection> sections) {
  if (sections.empty()) return result;
  const AccountSection& first = sections.front();
  result.items = first.items;
  result.saldo = first.saldo;
  result.skipped = first.skipped;
  result.account_key = first.key;
  result.accounts = std::move(sections);
  return result;
}

void serialize_skipped(std::string& out, const SkipCounts& skipped) {
  out += '{';
  key(out, "pending", true);
  json::write_uint(out, skipped.pending);
  key(out, "zero");
  json::write_uint(out, skipped.zero);
  out += '}';
}

void serialize_account_section(std::string& out, const AccountSection& section) {
  out += '{';
  key(out, "label", true);
  json::write_string(out, section.label);
  key(out, "key");
  json::write_string(out, section.key);
  key(out, "items");
  rows(out, section.items);
  key(out, "saldo");
  json::write_string(out, section.saldo);
  key(out, "skipped");
  serialize_skipped(out, section.skipped);
  out += '}';
}

void serialize_parse_result(std::string& out, const PdfParseResult& result) {
  out += '{';
  key(out, "items", true);
  rows(out, result.items);
  key(out, "saldo");
  json::write_string(out, result.saldo);
  key(out, "skipped");
  serialize_skipped(out, result.skipped);
  key(out, "accounts");
  out += '[';
  for (size_t i = 0; i < result.accounts.size(); ++i) {
    if (i > 0) out += ',';
    serialize_account_section(out, result.accounts[i]);
  }
  out += ']';
  key(out, "account_key");
  json::write_string(out, result.account_key);
  out += '}';
}

std::string parse_result_json(const PdfParseResult& result) {
  std::string out;
  serialize_parse_result(out, result);
  return out;
}

}  // namespace morvane::import
