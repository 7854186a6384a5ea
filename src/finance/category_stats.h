// category_stats.h: the category list as categories_list shows it, built from its three reads:
// the figures grouped from the transactions, the names of the category rows, and their colours.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "finance/records.h"

namespace morvane::finance {

// One entry per grouped category, plus each further row name with zero figures; a colour is set
// only on an entry that exists. Ordered by count, highest first, equal counts by name in byte order.
std::vector<CategoryStat> merge_category_stats(std::vector<CategoryStat> grouped,
                                               const std::vector<std::string>& row_names,
                                               const std::vector<std::pair<std::string, std::string>>& colors);

}  // namespace morvane::finance
