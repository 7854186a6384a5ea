/*
 * Finds the columns that hold amounts in laid-out booking rows. Every amount candidate's x in the
 * booking rows is sorted and grouped left to right into clusters with a running-mean centre. Each
 * cluster is named from the nearest classified header cell. Clusters that are neither named nor
 * well filled are dropped. Debit and credit columns are then checked against the markers of their
 * amounts. column_of later maps an amount's x back to the first kept column within reach.
 */
#include "pdf_layout/amount_columns.h"

#include <algorithm>
#include <cmath>

namespace morvane::pdf_layout {
namespace {

// Zero when the centre lies inside the cell's span, else the gap to the nearer edge. Example: span
// 100–140 and centre 150 give 10.
double distance_to_span(double center, const LayoutCell& cell) {
  if (cell.x0 > center) return cell.x0 - center;
  if (center > cell.x1) return center - cell.x1;
  return 0;
}

void name_column(AmountColumn& column, const std::vector<LayoutRowEntry>& entries,
                 const std::vector<LayoutRowInfo>& infos) {
  std::optional<double> best;
  std::optional<ColumnKind> kind;
  for (size_t r = 0; r < entries.size(); ++r) {
    if (!infos[r].is_header) continue;
    for (const LayoutCell& cell : entries[r].row->cells) {
      std::optional<ColumnKind> cls = classify_header_cell(cell.t);
      if (!cls) continue;
      double d = distance_to_span(column.center, cell);
      if (d > kHeaderReach) continue;
      // Across all header rows, the nearest classified cell within kHeaderReach wins. The strict
      // comparison keeps the first one found on a tie.
      if (!best || d < *best) {
        best = d;
        kind = cls;
      }
    }
  }
  if (kind) {
    column.kind = *kind;
    column.labelled = true;
  }
}

// A debit or credit column stays one only when its amounts are all unmarked or all marked its way.
void check_direction(AmountColumn& column, const std::vector<LayoutRowInfo>& infos,
                     const std::vector<size_t>& booking) {
  if (column.kind != ColumnKind::kDebit && column.kind != ColumnKind::kCredit) return;
  const AmountMarker own = column.kind == ColumnKind::kDebit ? AmountMarker::kDebit : AmountMarker::kCredit;
  size_t agreeing = 0, contradicting = 0, unmarked = 0;
  for (size_t r : booking) {
    for (const AmountCandidate& c : infos[r].amounts) {
      if (std::fabs(c.x - column.center) > kColumnReach) continue;
      if (c.marker == AmountMarker::kNone) {
        ++unmarked;
      } else if (c.marker == own) {
        ++agreeing;
      } else {
        ++contradicting;
      }
    }
  }
  // Example: three unmarked and one agreeing amount demote the column, while all-agreeing or
  // all-unmarked keep it. `labelled` stays true either way.
  if (contradicting > 0 || (agreeing > 0 && unmarked > 0)) column.kind = ColumnKind::kAmount;
}

}  // namespace

AmountColumns detect_amount_columns(const std::vector<LayoutRowEntry>& entries, const std::vector<LayoutRowInfo>& infos,
                                    const std::vector<size_t>& booking) {
  std::vector<double> points;
  for (size_t r : booking)
    for (const AmountCandidate& c : infos[r].amounts) points.push_back(c.x);
  std::stable_sort(points.begin(), points.end());

  std::vector<AmountColumn> clusters;
  for (double x : points) {
    // Points are sorted, so only the last cluster can take the next one. Because the centre
    // follows the mean, a chain of close points can span more than kColumnReach. Example: centre
    // 100 and x 102 give centre 101 with 2 members.
    if (!clusters.empty() && std::fabs(x - clusters.back().center) <= kColumnReach) {
      AmountColumn& last = clusters.back();
      last.center = (last.center * static_cast<double>(last.members) + x) / static_cast<double>(last.members + 1);
      ++last.members;
    } else {
      clusters.push_back({x, 1, ColumnKind::kAmount, false});
    }
  }
  for (AmountColumn& column : clusters) name_column(column, entries, infos);

  // A column needs a fifth of the booking rows once that is 3 or more, else 2. Example: 20 booking
  // rows need 4 members, and 14 need 2.
  const size_t fifth = booking.size() / 5;
  const size_t needed = fifth >= 3 ? fifth : 2;
  AmountColumns out;
  for (const AmountColumn& column : clusters)
    if (column.labelled || column.members >= needed) out.columns.push_back(column);
  for (AmountColumn& column : out.columns) check_direction(column, infos, booking);

  auto has = [&](ColumnKind kind) {
    return std::any_of(out.columns.begin(), out.columns.end(), [&](const AmountColumn& c) { return c.kind == kind; });
  };
  // Both kinds must still exist after check_direction has demoted any mixed columns.
  out.has_debit_credit_columns = has(ColumnKind::kDebit) && has(ColumnKind::kCredit);
  return out;
}

std::optional<AmountColumn> column_of(double x, const std::vector<AmountColumn>& columns) {
  // Columns are in ascending centre order, so when two lie within reach, the left one wins.
  for (const AmountColumn& column : columns)
    if (std::fabs(column.center - x) <= kColumnReach) return column;
  return std::nullopt;
}

}  // namespace morvane::pdf_layout
