// layout_args.h: reading the `pages` argument. Every record is accepted as an object keyed by its
// field names (other keys ignored; a row's `y`, `h`, `gap` may be absent) or as an array of its
// field values by position ([rows], [y, h, gap, cells], [t, x0, x1]); the forms mix freely. The
// error is the detail text of the argument error, e.g. "missing field `cells`" or
// "invalid length 3, expected struct LayoutRow with 4 elements". Never changes the value.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "base/result.h"
#include "pdf_layout/layout_records.h"

namespace morvane::pdf_layout {

Result<std::vector<LayoutPage>> read_layout_pages(const nlohmann::json& value);
Result<LayoutPage> read_layout_page(const nlohmann::json& value);
Result<LayoutRow> read_layout_row(const nlohmann::json& value);
Result<LayoutCell> read_layout_cell(const nlohmann::json& value);

}  // namespace morvane::pdf_layout
