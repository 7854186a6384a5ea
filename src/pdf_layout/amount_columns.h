// amount_columns.h: the columns in which a laid-out statement prints its amounts (right-aligned:
// clustered by right edge), each named from the nearest column-header cell, unnamed thin columns
// dropped, and debit or credit columns whose amounts carry contradicting marks demoted to plain
// amount columns. Pure.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "pdf_layout/row_analysis.h"

namespace morvane::pdf_layout {

// A candidate belongs to a column within this distance of its centre.
inline constexpr double kColumnReach = 3.0;
// A header cell names a column whose centre lies within this distance of its span.
inline constexpr double kHeaderReach = 40.0;

struct AmountColumn {
  double center = 0;  // running mean of the members' right edges
  size_t members = 0;
  ColumnKind kind = ColumnKind::kAmount;
  bool labelled = false;
};

struct AmountColumns {
  std::vector<AmountColumn> columns;  // ascending centre
  bool has_debit_credit_columns = false;
};

AmountColumns detect_amount_columns(const std::vector<LayoutRowEntry>& entries, const std::vector<LayoutRowInfo>& infos,
                                    const std::vector<size_t>& booking);

// The first column whose centre lies within reach of x.
std::optional<AmountColumn> column_of(double x, const std::vector<AmountColumn>& columns);

}  // namespace morvane::pdf_layout
