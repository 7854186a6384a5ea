/*
 * Merges the three reads into one list through a map from name to vector index, then sorts the
 * result.
 */
#include "finance/category_stats.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace morvane::finance {

std::vector<CategoryStat> merge_category_stats(std::vector<CategoryStat> grouped,
                                               const std::vector<std::string>& row_names,
                                               const std::vector<std::pair<std::string, std::string>>& colors) {
  std::vector<CategoryStat> stats = std::move(grouped);
  std::unordered_map<std::string, size_t> by_name;
  by_name.reserve(stats.size() + row_names.size());
  // Grouped entries take the first indices. `try_emplace` keeps the first index for a repeated
  // name.
  for (size_t i = 0; i < stats.size(); ++i) by_name.try_emplace(stats[i].name, i);
  for (const std::string& name : row_names) {
    // `stats.size()` is the index that the entry pushed next will have. A name already in the map
    // adds nothing.
    if (by_name.try_emplace(name, stats.size()).second) {
      CategoryStat empty;
      empty.name = name;
      stats.push_back(std::move(empty));
    }
  }
  for (const auto& [name, color] : colors) {
    auto it = by_name.find(name);
    if (it != by_name.end()) stats[it->second].color = color;
  }
  // Sorting comes last because it moves the entries that the map's indices point at.
  std::sort(stats.begin(), stats.end(), [](const CategoryStat& a, const CategoryStat& b) {
    if (a.count != b.count) return a.count > b.count;
    return a.name < b.name;
  });
  return stats;
}

}  // namespace morvane::finance
