/*
 * Tests merge_category_stats, which joins per-category transaction figures, a list of category
 * names and a colour map into one list sorted by count and then by name.
 */
#include "finance/category_stats.h"

#include <gtest/gtest.h>

namespace morvane::finance {
namespace {

// Figures and colour default to zero and empty, so a call with only name and count describes a
// category without figures.
CategoryStat stat(std::string name, int64_t count, double in = 0, double out = 0, std::string color = "") {
  return CategoryStat{std::move(name), count, in, out, std::move(color)};
}

std::vector<std::string> names(const std::vector<CategoryStat>& stats) {
  std::vector<std::string> out;
  for (const auto& s : stats) out.push_back(s.name);
  return out;
}

TEST(MergeCategoryStats, CountsFirstThenNamesInByteOrder) {
  auto stats = merge_category_stats(
      {stat("a", 2), stat("Ärger", 2), stat("Zoo", 2), stat("ab", 2), stat("klein", 1), stat("viel", 9)}, {}, {});
  // Counts go down first; equal counts sort by bytes, so "Zoo" comes before "a", and "Ärger",
  // starting with byte 0xC3, comes after every ASCII name.
  EXPECT_EQ(names(stats), (std::vector<std::string>{"viel", "Zoo", "a", "ab", "Ärger", "klein"}));
}

TEST(MergeCategoryStats, RowsWithoutTransactionsJoinWithZeroFigures) {
  auto stats = merge_category_stats({stat("Essen", 3, 0, 45.5)}, {"Essen", "Reisen"}, {});
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0], stat("Essen", 3, 0, 45.5));
  // A listed name without a stats row joins with count 0, zero amounts and no colour.
  EXPECT_EQ(stats[1], stat("Reisen", 0));
}

TEST(MergeCategoryStats, ColoursOnlyForListedCategories) {
  auto stats = merge_category_stats({stat("Essen", 1)}, {"Reisen"}, {{"Essen", "#ff0000"}, {"Nirgends", "#00ff00"}});
  // A colour for a name in neither input, such as "Nirgends", adds no row.
  EXPECT_EQ(stats, (std::vector<CategoryStat>{stat("Essen", 1, 0, 0, "#ff0000"), stat("Reisen", 0)}));
}

TEST(MergeCategoryStats, NothingGivesNothing) { EXPECT_TRUE(merge_category_stats({}, {}, {}).empty()); }

}  // namespace
}  // namespace morvane::finance
