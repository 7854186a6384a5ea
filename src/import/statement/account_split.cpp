/*
 * Splits a statement that does not reconcile as a whole into account sections and reparses each
 * one. The shared split_accounts finds the section spans, puts the statement's period line in
 * front of every section after the first, and asks a ParseSection callback to parse those line
 * indexes. split_accounts_text joins and normalises the text lines for the parser choice;
 * split_accounts_layout regroups the positioned rows by page for the layout parser. One cursor
 * runs through the whole statement's rows across all sections, so each of those rows lends its
 * direction at most once, in order.
 */
#include "import/statement/account_split.h"

#include <cmath>
#include <functional>
#include <optional>

#include "pdf_generic/account_sections.h"
#include "pdf_generic/amount_formats.h"
#include "pdf_generic/balance.h"
#include "pdf_generic/parser_choice.h"
#include "pdf_generic/statement_text.h"

namespace morvane::import {
namespace {

using pdf_generic::ReconcileOutcome;

struct SectionParse {
  std::string text;
  std::vector<ParsedRow> items;
  SkipCounts skipped;
};

// Parses the lines with these indexes as one statement.
using ParseSection = std::function<SectionParse(const std::vector<size_t>& line_indexes)>;

// Index of the first line before `before` that matches a period header and is no booking line, so
// a booking's own dates are never taken for the statement period.
std::optional<size_t> period_line(const std::vector<std::string_view>& lines, size_t before) {
  static const pdf_generic::Regex period(
      R"((?i)\d{2}\.\d{2}\.\d{4}\s*(?:[–—-]|bis)\s*\d{2}\.\d{2}\.\d{4}|Kontoauszug(?:\s+Nr\.?)?\s+\d{1,2}\s*/\s*\d{4})");
  std::vector<bool> booking = pdf_generic::booking_line_flags(lines);
  for (size_t i = 0; i < before && i < lines.size(); ++i)
    if (!booking[i] && period.is_match(lines[i])) return i;
  return std::nullopt;
}

// Gives each section row the direction of the next statement row with the same date and amount.
std::vector<ParsedRow> repaired_types(std::vector<ParsedRow> rows, const std::vector<ParsedRow>& statement,
                                      size_t& cursor) {
  // The search resumes at the cursor, so matches keep the statement's order; a row without a match
  // keeps its parsed type and leaves the cursor where it was.
  for (ParsedRow& row : rows) {
    // Once every statement row is used, the remaining section rows keep their parsed direction.
    if (cursor >= statement.size()) break;
    for (size_t k = cursor; k < statement.size(); ++k) {
      // Amounts count as equal within half a cent: 12.30 matches 12.3049 but not 12.306.
      if (statement[k].date == row.date && std::fabs(statement[k].amount - row.amount) < 0.005) {
        row.type = statement[k].type;
        cursor = k + 1;
        break;
      }
    }
  }
  return rows;
}

std::vector<AccountSection> split_accounts(const std::vector<std::string_view>& lines, std::string_view saldo,
                                           const std::vector<ParsedRow>& items, const ParseSection& parse) {
  // A statement that reconciles as a whole is never split.
  if (saldo == "ok") return {};
  std::vector<pdf_generic::SectionSpan> spans = pdf_generic::split_account_sections(lines);
  // A single span means a single account: nothing to split.
  if (spans.size() < 2) return {};
  // The period line is looked for only above the end of the first span.
  std::optional<size_t> period = period_line(lines, spans.front().end);

  std::vector<AccountSection> sections;
  size_t cursor = 0;
  for (size_t j = 0; j < spans.size(); ++j) {
    std::vector<size_t> indexes;
    // Sections after the first get the period line in front, so their parse sees the statement's
    // period; the first section is parsed from its own lines only.
    if (j > 0 && period) indexes.push_back(*period);
    for (size_t i = spans[j].start; i < spans[j].end; ++i) indexes.push_back(i);
    SectionParse section = parse(indexes);
    // A section whose parse finds no rows is dropped and does not count toward the two sections a
    // split needs.
    if (section.items.empty()) continue;

    pdf_generic::BalancePair balances = pdf_generic::find_balances(pdf_generic::split_lines(section.text));
    // One section without both an opening and a closing balance cancels the whole split.
    if (!balances.opening || !balances.closing) return {};
    ReconcileOutcome status = pdf_generic::reconcile_balance(section.text, section.items);
    // Computed for every section, so the cursor advances even when the section already reconciles;
    // the repaired rows are kept only when they turn a mismatch into a match.
    std::vector<ParsedRow> repaired = repaired_types(section.items, items, cursor);
    if (status == ReconcileOutcome::kMismatch &&
        pdf_generic::reconcile_balance(section.text, repaired) == ReconcileOutcome::kOk) {
      section.items = std::move(repaired);
      status = ReconcileOutcome::kOk;
    }
    sections.push_back({spans[j].label, spans[j].key, std::move(section.items),
                        std::string(pdf_generic::status_text(status)), section.skipped});
  }
  // Two or more spans can still leave fewer than two sections with rows; then the statement is not
  // split.
  if (sections.size() < 2) return {};
  return sections;
}

}  // namespace

std::vector<AccountSection> split_accounts_text(const std::vector<std::string_view>& lines, std::string_view saldo,
                                                const std::vector<ParsedRow>& items) {
  // Joins the section's lines with line feeds, with none after the last, and lets the parser
  // choice pick a parser on the normalised text.
  return split_accounts(lines, saldo, items, [&](const std::vector<size_t>& indexes) {
    SectionParse out;
    for (size_t k = 0; k < indexes.size(); ++k) {
      if (k > 0) out.text += '\n';
      out.text += lines[indexes[k]];
    }
    pdf_generic::ParseCandidate chosen = pdf_generic::choose_parse(pdf_generic::normalize_amounts(out.text));
    out.items = std::move(chosen.items);
    out.skipped = chosen.skipped;
    return out;
  });
}

std::vector<AccountSection> split_accounts_layout(const std::vector<std::string>& lines,
                                                  const std::vector<pdf_layout::RowPosition>& positions,
                                                  const std::vector<pdf_layout::LayoutPage>& pages,
                                                  std::string_view saldo, const std::vector<ParsedRow>& items) {
  // The views point into `lines`, which outlives the call and so every use inside the callback.
  std::vector<std::string_view> views(lines.begin(), lines.end());
  return split_accounts(views, saldo, items, [&](const std::vector<size_t>& indexes) {
    std::vector<pdf_layout::LayoutPage> regrouped;
    std::optional<size_t> current_page;
    for (size_t index : indexes) {
      const pdf_layout::RowPosition& at = positions.at(index);
      // A new page group starts whenever the page changes: positions (0,3), (2,0), (2,1) give two
      // pages, one with a row and one with two.
      if (!current_page || *current_page != at.first) regrouped.emplace_back();
      current_page = at.first;
      regrouped.back().rows.push_back(pages.at(at.first).rows.at(at.second));
    }
    pdf_layout::LayoutParseOutput parsed = pdf_layout::parse_layout_pages(std::move(regrouped));
    return SectionParse{std::move(parsed.text), std::move(parsed.items), parsed.skipped};
  });
}

}  // namespace morvane::import
