// json_export.h: the text of the JSON export: one pretty-printed object (two spaces per level,
// members in ascending byte order of their keys, no line feed after the last brace) holding the
// transactions, goals and categories as the export shows them. Transactions carry no account or
// goal, goals no type or milestones, categories no colour.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finance/records.h"

namespace morvane::finance {

struct ExportCategory {
  std::string name;
  std::optional<double> budget;
};

struct JsonExport {
  std::vector<Tx> transactions;  // id, date, desc, category, amount, type
  std::vector<Goal> goals;       // id, name, target, current, deadline, category, skip_months
  std::vector<ExportCategory> categories;
  std::string exported_at;
};

std::string json_export_text(const JsonExport& data);

// "12 Transaktionen, 2 Ziele, 9 Kategorien"
std::string json_export_summary(const JsonExport& data);

}  // namespace morvane::finance
