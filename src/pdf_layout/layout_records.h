// layout_records.h: the positioned text of a statement as the front end's PDF renderer lays it
// out: pages hold rows, rows hold cells, all in the order received (that order is the reading
// order; nothing sorts by position). The `pages` argument reads through the field tables: each
// record as an object keyed by its field names (other keys ignored; a row's `y`, `h`, `gap` may be
// absent) or as an array of its field values by position ([rows], [y, h, gap, cells],
// [t, x0, x1]), the two forms mixed freely. Plain values.
#pragma once

#include <string>
#include <vector>

#include "json/record_fields.h"

namespace morvane::pdf_layout {

struct LayoutCell {
  std::string t;  // the text as rendered, not trimmed
  double x0 = 0;  // left edge
  double x1 = 0;  // right edge
  bool operator==(const LayoutCell&) const = default;
};
constexpr auto json_fields(json::RecordTag<LayoutCell>) {
  using json::field;
  return json::fields<LayoutCell>("LayoutCell", field("t", &LayoutCell::t), field("x0", &LayoutCell::x0),
                                  field("x1", &LayoutCell::x1));
}

struct LayoutRow {
  double y = 0;
  double h = 0;
  bool gap = false;  // the renderer saw a vertical gap above this row
  std::vector<LayoutCell> cells;
  bool operator==(const LayoutRow&) const = default;
};
// `cells` is the first position without a default, so a short array form is always reported at
// position 3.
constexpr auto json_fields(json::RecordTag<LayoutRow>) {
  using json::Absent;
  using json::field;
  return json::fields<LayoutRow>("LayoutRow", field("y", &LayoutRow::y, Absent::kInitial),
                                 field("h", &LayoutRow::h, Absent::kInitial),
                                 field("gap", &LayoutRow::gap, Absent::kInitial), field("cells", &LayoutRow::cells));
}

struct LayoutPage {
  std::vector<LayoutRow> rows;
  bool operator==(const LayoutPage&) const = default;
};
constexpr auto json_fields(json::RecordTag<LayoutPage>) {
  return json::fields<LayoutPage>("LayoutPage", json::field("rows", &LayoutPage::rows));
}

}  // namespace morvane::pdf_layout
