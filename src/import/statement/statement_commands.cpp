#include "import/statement/statement_commands.h"

#include "base/utf8.h"
#include "import/statement/account_split.h"
#include "import/statement/pdf_text.h"
#include "pdf_generic/account_key.h"
#include "pdf_generic/amount_formats.h"
#include "pdf_generic/balance.h"
#include "pdf_generic/parser_choice.h"
#include "pdf_generic/unicode_text.h"
#include "pdf_layout/layout_pipeline.h"

namespace morvane::import {
namespace {

PdfParseResult whole_statement(pdf_generic::ParseCandidate chosen, std::string_view text) {
  PdfParseResult result;
  result.saldo = pdf_generic::status_of(text, chosen.items);
  result.items = std::move(chosen.items);
  result.skipped = chosen.skipped;
  result.account_key = pdf_generic::find_account_key(text);
  return result;
}

}  // namespace

Result<PdfParseResult> pdf_parse_text(const std::string& raw_text) {
  // Bytes that are not UTF-8 become U+FFFD, so no booking is lost to them and the reply is text.
  const std::string text = utf8_lossy(raw_text);
  return whole_statement(pdf_generic::choose_parse(pdf_generic::normalize_amounts(text)), text);
}

Result<PdfParseResult> parse_statement_pdf(const std::string& path) {
  auto extracted = extract_pdf_text(path);
  if (!extracted.ok()) return extracted.error();
  if (!*extracted || pdf_generic::trim(**extracted).empty()) return CommandError{kRegexFailed};
  const std::string text = utf8_lossy(**extracted);
  pdf_generic::ParseCandidate chosen = pdf_generic::choose_parse(pdf_generic::normalize_amounts(text));
  if (chosen.items.empty()) return CommandError{kRegexFailed + text};
  PdfParseResult result = whole_statement(std::move(chosen), text);
  std::vector<AccountSection> sections =
      split_accounts_text(pdf_generic::split_lines(text), result.saldo, result.items);
  return adopt_first_account(std::move(result), std::move(sections));
}

Result<PdfParseResult> parse_statement_layout(std::vector<pdf_layout::LayoutPage> pages) {
  pdf_layout::LayoutParseOutput parsed = pdf_layout::parse_layout_pages(pages);
  PdfParseResult result;
  result.saldo = pdf_generic::status_of(parsed.text, parsed.items);
  result.items = std::move(parsed.items);
  result.skipped = parsed.skipped;

  std::vector<pdf_layout::RowPosition> positions;
  for (size_t p = 0; p < pages.size(); ++p)
    for (size_t r = 0; r < pages[p].rows.size(); ++r) positions.emplace_back(p, r);
  std::vector<std::string> lines = pdf_layout::row_texts_at(pages, positions);
  std::vector<AccountSection> sections = split_accounts_layout(lines, positions, pages, result.saldo, result.items);
  result.account_key = pdf_generic::find_account_key(parsed.text);
  return adopt_first_account(std::move(result), std::move(sections));
}

}  // namespace morvane::import
