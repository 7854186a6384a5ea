// layout_pipeline.h: the driver of the layout path. Builds the statement text from the pages (one
// line per row), converts English amounts inside the cells when they dominate, runs the layout
// parser, and lets the parser choice pick among it and the two text parsers. Pure.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "pdf_generic/records.h"
#include "pdf_layout/layout_records.h"

namespace morvane::pdf_layout {

struct LayoutParseOutput {
  std::string text;  // the statement text, after the amount conversion
  std::vector<pdf_generic::ParsedRow> items;
  pdf_generic::SkipCounts skipped;
};

// One line per row (cell texts joined with three spaces, trailing white space removed), an empty
// line before every row with a gap and after every page, joined with line feeds.
std::string layout_text_lines(const std::vector<LayoutPage>& pages);

LayoutParseOutput parse_layout_pages(std::vector<LayoutPage> pages);

// (page index, row index) of a row.
using RowPosition = std::pair<size_t, size_t>;
// The untrimmed joined cell texts of the rows at `positions`, in that order.
// REQUIRES: every position names a row of `pages`.
std::vector<std::string> row_texts_at(const std::vector<LayoutPage>& pages, const std::vector<RowPosition>& positions);

}  // namespace morvane::pdf_layout
