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

// The rows the parser choice takes from a statement text, reconciled against the text. The choice
// reads the normalised text and judges by its balances; the status judges by the text's, which
// are those of the normalised text's lines. Without English amounts the normalised text is the
// text itself, and one look for the balances serves the parsers, the choice and the status.
PdfParseResult whole_statement(std::string_view text) {
  const std::string normalized = pdf_generic::normalize_amounts(text);
  // normalize_amounts of the normalised text is that text again when the text had nothing to
  // rewrite; otherwise text_balances finds out.
  const pdf_generic::TextBalances balances =
      normalized == text ? pdf_generic::text_balances(normalized, normalized) : pdf_generic::text_balances(normalized);
  pdf_generic::ParseCandidate chosen = pdf_generic::choose_parse_against(normalized, balances);
  PdfParseResult result;
  // The text's own balances: those of the normalised text's lines.
  result.saldo = pdf_generic::status_against(balances.of_lines, chosen.items);
  result.items = std::move(chosen.items);
  result.skipped = chosen.skipped;
  return result;
}

}  // namespace

Result<PdfParseResult> pdf_parse_text(const std::string& raw_text) {
  // Bytes that are not UTF-8 become U+FFFD, so no booking is lost to them and the reply is text.
  const std::string text = utf8_lossy(raw_text);
  PdfParseResult result = whole_statement(text);
  result.account_key = pdf_generic::find_account_key(text);
  return result;
}

Result<PdfParseResult> parse_statement_pdf(const std::string& path) {
  auto extracted = extract_pdf_text(path);
  if (!extracted.ok()) return extracted.error();
  if (!*extracted || pdf_generic::trim(**extracted).empty()) return CommandError{kRegexFailed};
  const std::string text = utf8_lossy(**extracted);
  PdfParseResult result = whole_statement(text);
  if (result.items.empty()) return CommandError{kRegexFailed + text};
  result.account_key = pdf_generic::find_account_key(text);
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
