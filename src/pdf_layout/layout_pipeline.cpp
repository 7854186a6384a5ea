/*
 * Turns the renderer's pages into statement text and a parsed booking list. The text is built from
 * the cells, and built again after any amount conversion, so it always matches the cell texts the
 * layout parser reads. The layout candidate and that text then go to the parser choice, and its
 * pick fills the output.
 */
#include "pdf_layout/layout_pipeline.h"

#include "pdf_generic/amount_formats.h"
#include "pdf_generic/parser_choice.h"
#include "pdf_generic/unicode_text.h"
#include "pdf_layout/layout_parser.h"
#include "pdf_layout/row_analysis.h"

namespace morvane::pdf_layout {

std::string layout_text_lines(const std::vector<LayoutPage>& pages) {
  std::string text;
  bool first = true;
  // A line feed goes before every line except the first. Each page also ends with an empty line,
  // so one page with rows A and B gives "A\nB\n".
  auto line = [&](std::string_view content) {
    if (!first) text += '\n';
    first = false;
    text += content;
  };
  for (const LayoutPage& page : pages) {
    for (const LayoutRow& row : page.rows) {
      if (row.gap) line("");
      line(pdf_generic::trim_end(joined_cells(row)));
    }
    line("");
  }
  return text;
}

LayoutParseOutput parse_layout_pages(std::vector<LayoutPage> pages) {
  LayoutParseOutput out;
  out.text = layout_text_lines(pages);
  if (pdf_generic::count_amount_formats(out.text)) {
    for (LayoutPage& page : pages)
      for (LayoutRow& row : page.rows)
        for (LayoutCell& cell : row.cells) cell.t = pdf_generic::convert_en_amounts(cell.t);
    // The cells changed, so the text is rebuilt; the earlier text would still hold the unconverted
    // amounts.
    out.text = layout_text_lines(pages);
  }
  pdf_generic::ParseCandidate candidate = parse_layout_rows(pages, out.text);
  pdf_generic::ParseCandidate chosen = pdf_generic::choose_parse(out.text, candidate);
  out.items = std::move(chosen.items);
  out.skipped = chosen.skipped;
  return out;
}

std::vector<std::string> row_texts_at(const std::vector<LayoutPage>& pages, const std::vector<RowPosition>& positions) {
  std::vector<std::string> texts;
  texts.reserve(positions.size());
  for (const RowPosition& at : positions) texts.push_back(joined_cells(pages.at(at.first).rows.at(at.second)));
  return texts;
}

}  // namespace morvane::pdf_layout
