// layout_records.h: the positioned text of a statement as the front end's PDF renderer lays it
// out. Pages hold rows, rows hold cells, all in the order received: that order is the reading
// order, nothing sorts by position. Plain values.
#pragma once

#include <string>
#include <vector>

namespace morvane::pdf_layout {

struct LayoutCell {
  std::string t;  // the text as rendered, not trimmed
  double x0 = 0;  // left edge
  double x1 = 0;  // right edge
  bool operator==(const LayoutCell&) const = default;
};

struct LayoutRow {
  double y = 0;
  double h = 0;
  bool gap = false;  // the renderer saw a vertical gap above this row
  std::vector<LayoutCell> cells;
  bool operator==(const LayoutRow&) const = default;
};

struct LayoutPage {
  std::vector<LayoutRow> rows;
  bool operator==(const LayoutPage&) const = default;
};

}  // namespace morvane::pdf_layout
