/*
 * Lifts the first account section of a split statement to the result's top level, and writes any
 * result as the JSON text the import commands reply.
 */
#include "import/parse_result.h"

#include "json/value_writer.h"

namespace morvane::import {

PdfParseResult adopt_first_account(PdfParseResult result, std::vector<AccountSection> sections) {
  if (sections.empty()) return result;
  const AccountSection& first = sections.front();
  result.items = first.items;
  result.saldo = first.saldo;
  result.skipped = first.skipped;
  result.account_key = first.key;
  // Moved last: `first` refers into `sections`, so its fields are copied before the move would
  // leave it dangling.
  result.accounts = std::move(sections);
  return result;
}

std::string serialize_parse_result(const PdfParseResult& result) { return json::json_text(result); }

}  // namespace morvane::import
