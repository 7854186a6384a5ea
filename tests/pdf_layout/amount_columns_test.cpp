/*
 * Checks detect_amount_columns, which clusters the right edges of booking amounts into columns. It
 * names columns from a header row, checks that a debit column's amounts agree with it, and drops
 * unnamed clusters with too few members. Statement runs the steps in the order each needs: pages
 * to row entries, each entry parsed, booking rows picked from both, then the columns.
 */
#include "pdf_layout/amount_columns.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf_layout/layout_fixture.h"

namespace morvane::pdf_layout {
namespace {

using namespace testing_layout;

// A statement of booking rows whose amounts stand at the given right edges, under an optional
// header row.
struct Statement {
  std::vector<LayoutPage> pages;
  std::vector<LayoutRowEntry> entries;
  std::vector<LayoutRowInfo> infos;
  std::vector<size_t> booking;

  // entries must exist before infos, and both before booking_rows reads them.
  explicit Statement(std::vector<nlohmann::json> rows) : pages(one_page(std::move(rows))) {
    entries = layout_row_entries(pages);
    for (const auto& e : entries) infos.push_back(parse_layout_row(e));
    booking = booking_rows(entries, infos);
  }
  AmountColumns columns() const { return detect_amount_columns(entries, infos, booking); }
};

nlohmann::json booking(const std::string& amount, double x) {
  return row({cell("01.01.2024", 50), cell("Text", 200), cell(amount, x)});
}

TEST(AmountColumns, ClustersCompareWithTheRunningMean) {
  Statement three({booking("1,00", 100.0), booking("1,00", 102.5), booking("1,00", 104.9)});
  AmountColumns c = three.columns();
  ASSERT_EQ(c.columns.size(), 1u);  // the single member at 104.9 is dropped
  EXPECT_EQ(c.columns[0].center, 101.25);
  std::vector<nlohmann::json> rows;
  for (double x : {100.0, 101.0, 102.0, 103.0, 104.0, 105.0, 106.0}) rows.push_back(booking("1,00", x));
  rows.push_back(booking("1,00", 106.0));
  AmountColumns seven = Statement(rows).columns();
  ASSERT_EQ(seven.columns.size(), 2u);
  EXPECT_EQ(seven.columns[0].center, 102.5);
  EXPECT_EQ(seven.columns[0].members, 6u);
}

TEST(AmountColumns, HeaderNamingDistanceAndDirectionCheck) {
  // The Soll cell is 20 wide with its left edge at soll_x0; the amounts' column centre is 300, so
  // that edge may lie at most 40 units right of it.
  auto header = [](double soll_x0) {
    return row({cell("Datum", 50), cell("Soll", soll_x0 + 20, 20), cell("Haben", 520, 20)});
  };
  Statement named({header(300), booking("5,00", 300), booking("6,00", 300), booking("7,00", 500)});
  AmountColumns c = named.columns();
  ASSERT_EQ(c.columns.size(), 2u);
  EXPECT_EQ(c.columns[0].kind, ColumnKind::kDebit);
  EXPECT_EQ(c.columns[1].kind, ColumnKind::kCredit);
  EXPECT_TRUE(c.has_debit_credit_columns);

  // The header cell's left edge 41 units right of the centre names nothing; 40 units does.
  EXPECT_FALSE(Statement({header(341), booking("5,00", 300), booking("6,00", 300), booking("7,00", 500)})
                   .columns()
                   .columns[0]
                   .labelled);
  EXPECT_TRUE(Statement({header(340), booking("5,00", 300), booking("6,00", 300), booking("7,00", 500)})
                  .columns()
                  .columns[0]
                  .labelled);

  struct MarkCase {
    const char* a;
    const char* b;
    ColumnKind kind;
  };
  // An H-marked amount, or signed and unsigned amounts mixed, turns the Soll column into a plain
  // amount column and clears the flag; all unmarked or all minus-signed keeps it debit.
  for (MarkCase m : {MarkCase{"5,00", "6,00", ColumnKind::kDebit}, MarkCase{"5,00", "6,00 H", ColumnKind::kAmount},
                     MarkCase{"-5,00", "6,00", ColumnKind::kAmount}, MarkCase{"-5,00", "-6,00", ColumnKind::kDebit}}) {
    AmountColumns checked =
        Statement({header(300), booking(m.a, 300), booking(m.b, 300), booking("7,00", 500)}).columns();
    EXPECT_EQ(checked.columns[0].kind, m.kind) << m.a << " " << m.b;
    EXPECT_EQ(checked.has_debit_credit_columns, m.kind == ColumnKind::kDebit) << m.a << " " << m.b;
  }
}

// The results fit needing at least a fifth of the rows, rounded down (12 → 2, 15 → 3, 20 → 4),
// while a single member of nine is still dropped.
TEST(AmountColumns, UnnamedColumnsNeedAFifthOfTheBookingRows) {
  auto kept = [](size_t rows, size_t members) {
    std::vector<nlohmann::json> list;
    for (size_t i = 0; i < rows; ++i) list.push_back(booking("1,00", i < members ? 500 : 100));
    return Statement(list).columns().columns.size() == 2;
  };
  EXPECT_TRUE(kept(12, 2));
  EXPECT_FALSE(kept(15, 2));
  EXPECT_TRUE(kept(15, 3));
  EXPECT_FALSE(kept(20, 3));
  EXPECT_TRUE(kept(20, 4));
  EXPECT_FALSE(kept(9, 1));
  Statement betrag({row({cell("Datum", 50), cell("Betrag", 300)}), booking("1,00", 300), booking("1,00", 100),
                    booking("1,00", 100)});
  EXPECT_EQ(betrag.columns().columns.size(), 2u);  // a named column stays with one member
  EXPECT_EQ(column_of(301, betrag.columns().columns)->kind, ColumnKind::kAmount);
  EXPECT_FALSE(column_of(200, betrag.columns().columns));
}

}  // namespace
}  // namespace morvane::pdf_layout
