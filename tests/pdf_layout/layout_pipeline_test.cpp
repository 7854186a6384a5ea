#include "pdf_layout/layout_pipeline.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf_layout/layout_fixture.h"

namespace morvane::pdf_layout {
namespace {

using namespace testing_layout;

TEST(LayoutTextLines, RowsGapsAndPageEnds) {
  EXPECT_EQ(layout_text_lines({}), "");
  std::vector<LayoutPage> pages = pages_from(
      nlohmann::json::array({page({row({cell("A", 10)}, true), row({cell("Miete  ", 10), cell("850,00 ", 20)})}),
                             page({row({cell("B", 1)})})}));
  EXPECT_EQ(layout_text_lines(pages), "\nA\nMiete     850,00\n\nB\n");
  EXPECT_EQ(row_texts_at(pages, {{1, 0}, {0, 1}}), (std::vector<std::string>{"B", "Miete     850,00 "}));
}

TEST(ParseLayoutPages, NoPagesGiveNothing) {
  LayoutParseOutput out = parse_layout_pages({});
  EXPECT_EQ(out.text, "");
  EXPECT_TRUE(out.items.empty());
  EXPECT_EQ(out.skipped, (pdf_generic::SkipCounts{0, 0}));
}

TEST(ParseLayoutPages, EnglishAmountsAreConvertedInEveryCell) {
  std::vector<LayoutPage> pages = one_page({
      row({cell("Opening balance", 100), cell("Alter Kontostand 2,000.00", 500, 200)}),
      row({cell("03/05", 40), cell("05.03.2024", 50), cell("Ref. 3.14 x", 250), cell("1,234.56", 500)}),
      row({cell("03/06", 40), cell("06.03.2024", 50), cell("Coffee", 250), cell("12.50", 500)}),
  });
  LayoutParseOutput out = parse_layout_pages(pages);
  EXPECT_NE(out.text.find("Ref. 3,14 x"), std::string::npos);
  EXPECT_NE(out.text.find("1.234,56"), std::string::npos);
  ASSERT_EQ(out.items.size(), 2u);
  EXPECT_EQ(out.items[0].amount, 1234.56);
  EXPECT_EQ(out.items[1].amount, 12.5);
}

// The front end keeps a first cell whole when it ends in an amount of either form: the amount in
// it, converted with the rest, must not become the row's amount beside the one in its column, and
// its words stay the booking's text.
TEST(ParseLayoutPages, AnEnglishAmountInTheDateCellIsNoAmountOfTheRow) {
  std::vector<LayoutPage> pages = one_page({
      row({cell("Alter Kontostand", 100), cell("1,000.00", 500)}),
      row({cell("15.10.2024 Kartenzahlung USD 45.00", 250, 200), cell("41.23", 500)}),
      row({cell("16.10.2024", 50), cell("Coffee", 250), cell("12.50", 500)}),
      row({cell("Neuer Kontostand", 100), cell("946.27", 500)}),
  });
  LayoutParseOutput out = parse_layout_pages(pages);
  EXPECT_NE(out.text.find("USD 45,00   41,23"), std::string::npos);
  ASSERT_EQ(out.items.size(), 2u);
  EXPECT_EQ(out.items[0].amount, 41.23);
  EXPECT_EQ(out.items[0].desc, "Kartenzahlung USD 45,00");
  EXPECT_EQ(out.items[1].amount, 12.5);
}

}  // namespace
}  // namespace morvane::pdf_layout
