// layout_parser.h: the booking assembly of the layout path. Knows which cell holds the date and
// in which column (debit, credit, amount, balance) each amount stands; chooses each row's amount
// and balance, completes the year, gathers the description from the row and up to three rows
// below it, decides the direction and carries a running balance. Pure; never fails.
#pragma once

#include <string_view>
#include <vector>

#include "pdf_generic/records.h"
#include "pdf_layout/layout_records.h"

namespace morvane::pdf_layout {

// `text` is the statement text built from the same pages (layout_pipeline.h).
pdf_generic::ParseCandidate parse_layout_rows(const std::vector<LayoutPage>& pages, std::string_view text);

}  // namespace morvane::pdf_layout
