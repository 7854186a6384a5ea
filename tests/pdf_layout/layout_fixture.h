// layout_fixture.h: layout pages for tests, written as the front end sends them (JSON) and read
// back through the argument reader. A cell is placed by its right edge, as amounts are aligned.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "json/value_readers.h"
#include "pdf_layout/layout_records.h"

namespace morvane::pdf_layout::testing_layout {

inline nlohmann::json cell(const std::string& t, double x1, double width = 40) {
  return {{"t", t}, {"x0", x1 - width}, {"x1", x1}};
}

inline nlohmann::json row(std::vector<nlohmann::json> cells, bool gap = false) {
  return {{"y", 0}, {"h", 10}, {"gap", gap}, {"cells", cells}};
}

inline nlohmann::json page(std::vector<nlohmann::json> rows) { return {{"rows", rows}}; }

inline std::vector<LayoutPage> pages_from(const nlohmann::json& pages) {
  Result<std::vector<LayoutPage>> read = json::read_as<std::vector<LayoutPage>>(pages);
  if (!read.ok()) throw std::runtime_error(read.error().text);
  return std::move(read).value();
}

inline std::vector<LayoutPage> one_page(std::vector<nlohmann::json> rows) {
  return pages_from(nlohmann::json::array({page(std::move(rows))}));
}

}  // namespace morvane::pdf_layout::testing_layout
