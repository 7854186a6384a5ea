// account_split.h: a statement that does not reconcile as a whole may hold several accounts.
// Each account section is parsed and reconciled by itself with the same parsers as the whole
// statement; the section rows borrow their direction from the whole statement's rows where that
// makes a mismatching section reconcile. The empty list means: not split (a statement that
// reconciles, fewer than two sections with rows, or a section missing a balance). Pure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/parse_result.h"
#include "pdf_layout/layout_pipeline.h"
#include "pdf_layout/layout_records.h"

namespace morvane::import {

// `lines`: the lines of the extracted text (not normalised); `saldo`: the whole statement's
// status; `items`: its rows.
std::vector<AccountSection> split_accounts_text(const std::vector<std::string_view>& lines, std::string_view saldo,
                                                const std::vector<ParsedRow>& items);

// `lines`: one text per row of `pages` as received, `positions[i]` the row of lines[i].
std::vector<AccountSection> split_accounts_layout(const std::vector<std::string>& lines,
                                                  const std::vector<pdf_layout::RowPosition>& positions,
                                                  const std::vector<pdf_layout::LayoutPage>& pages,
                                                  std::string_view saldo, const std::vector<ParsedRow>& items);

}  // namespace morvane::import
