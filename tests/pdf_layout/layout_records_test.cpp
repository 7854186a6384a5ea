/*
 * Checks how JSON pages are read into LayoutPage, LayoutRow and LayoutCell values through
 * json::read_as. A table of inputs either reads or fails with an exact error text, and a last test
 * checks the values produced. Pages, rows and cells each accept an object form with named fields
 * or an array form with fields by position, and both forms may be mixed in one document. Missing
 * fields, wrong types and wrong array lengths each produce their own message.
 */
#include "pdf_layout/layout_records.h"

#include <gtest/gtest.h>

#include <string>

#include "json/value_readers.h"

namespace morvane::pdf_layout {
namespace {

// One table row: the JSON text of a pages list, and either the exact error text expected or
// nullptr when the text must read.
struct ArgCase {
  const char* name;
  const char* pages;
  const char* error;  // nullptr: reads
};

// In the array forms a page is a one-element array holding its rows, a row has four elements (two
// numbers, a boolean, its cells) and a cell has three (text, x0, x1). When a cell object lacks
// both t and x0, the error names t. Arrays that are too long get a "fewer elements" message
// instead of the struct's length.
const ArgCase kArgCases[] = {
    {"empty_pages", "[]", nullptr},
    {"empty_rows_and_cells", R"([{"rows":[]},{"rows":[{"cells":[]}]}])", nullptr},
    {"mixed_forms", R"([[[[1,2,true,[["a",1,2]]]]],{"rows":[{"cells":[{"t":"b","x0":1,"x1":2,"font":"x"}]}]}])",
     nullptr},
    {"pages_not_a_list", R"({"rows":[]})", "invalid type: map, expected a sequence"},
    {"page_scalar", "[5]", "invalid type: integer `5`, expected struct LayoutPage"},
    {"row_scalar", R"([{"rows":["r"]}])", "invalid type: string \"r\", expected struct LayoutRow"},
    {"cell_scalar", R"([{"rows":[{"cells":[true]}]}])", "invalid type: boolean `true`, expected struct LayoutCell"},
    {"page_array_empty", "[[]]", "invalid length 0, expected struct LayoutPage with 1 element"},
    {"page_array_long", "[[[],1]]", "invalid length 2, expected fewer elements in array"},
    {"row_array_three", "[[[[1,2,true]]]]", "invalid length 3, expected struct LayoutRow with 4 elements"},
    {"row_array_one", "[[[[1]]]]", "invalid length 3, expected struct LayoutRow with 4 elements"},
    {"row_array_five", "[[[[1,2,true,[],0]]]]", "invalid length 5, expected fewer elements in array"},
    {"cell_array_short", R"([[[[1,2,true,[["a",1]]]]]])",
     "invalid length 2, expected struct LayoutCell with 3 elements"},
    {"cell_array_long", R"([[[[1,2,true,[["a",1,2,3]]]]]])", "invalid length 4, expected fewer elements in array"},
    {"missing_rows", "[{}]", "missing field `rows`"},
    {"missing_cells", R"([{"rows":[{"y":1}]}])", "missing field `cells`"},
    {"cell_missing_first_of_t_x0_x1", R"([{"rows":[{"cells":[{"x1":1}]}]}])", "missing field `t`"},
    {"cell_missing_x0", R"([{"rows":[{"cells":[{"t":"a","x1":1}]}]}])", "missing field `x0`"},
    {"x0_string", R"([{"rows":[{"cells":[{"t":"a","x0":"100","x1":1}]}]}])",
     "invalid type: string \"100\", expected f64"},
    {"gap_integer", R"([{"rows":[{"gap":1,"cells":[]}]}])", "invalid type: integer `1`, expected a boolean"},
    {"t_number", R"([{"rows":[{"cells":[{"t":1,"x0":1,"x1":1}]}]}])", "invalid type: integer `1`, expected a string"},
    {"cells_object", R"([{"rows":[{"cells":{}}]}])", "invalid type: map, expected a sequence"},
};

class ReadLayoutPages : public testing::TestWithParam<ArgCase> {};
// The text is parsed with nlohmann::json first, so every case is valid JSON and only the typed
// read can fail.
TEST_P(ReadLayoutPages, MatchesTable) {
  Result<std::vector<LayoutPage>> read =
      json::read_as<std::vector<LayoutPage>>(nlohmann::json::parse(GetParam().pages));
  if (GetParam().error == nullptr) {
    EXPECT_TRUE(read.ok()) << read.error().text;
  } else {
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().text, GetParam().error);
  }
}
// Each case name becomes the test's name suffix, so every name must be a unique identifier.
INSTANTIATE_TEST_SUITE_P(All, ReadLayoutPages, testing::ValuesIn(kArgCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Row 0 uses the object form with only cells, so its first three fields default to 0, 0 and false.
// Its integer x0 of 100 reads as 100.0, its text keeps its spaces, and with the font key present
// it still equals a cell built from text and the two x values. Row 1 uses the array form
// [1,2,true,cells] with a cell array [text,x0,x1].
TEST(ReadLayoutPages, DefaultsAndConversions) {
  auto read = json::read_as<std::vector<LayoutPage>>(nlohmann::json::parse(
      R"([{"rows":[{"cells":[{"t":" a ","x0":100,"x1":1.5,"font":"Helvetica"}]},[1,2,true,[["b",3,4]]]]}])"));
  ASSERT_TRUE(read.ok()) << read.error().text;
  const std::vector<LayoutRow>& rows = read->at(0).rows;
  EXPECT_EQ(rows[0], (LayoutRow{0, 0, false, {LayoutCell{" a ", 100.0, 1.5}}}));
  EXPECT_EQ(rows[1], (LayoutRow{1, 2, true, {LayoutCell{"b", 3, 4}}}));
}

}  // namespace
}  // namespace morvane::pdf_layout
