// xlsx_export.h: a spreadsheet file laid out from a table the front end composed. One worksheet:
// the headers in bold in row 0, each row below them, numbers shown as "#,##0.00", column widths as
// given. Needs no database. Every failure is the XLSX writer's own error text; nothing is saved
// before the whole workbook is built, and an existing file at `path` stays as it was on failure.
// Only a regular file is replaced: anything else at `path` (a folder, a pipe, a device, a socket)
// fails as a file the writer cannot create does.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/result.h"

namespace morvane::finance {

// Cells by JSON kind: null leaves the cell empty, a boolean is a boolean cell, a number a number
// cell in the number format, a text a text cell, a list or object its compact JSON text. Returns
// the number of entries in `rows`.
Result<uint64_t> export_xlsx(const std::string& path, const std::string& sheet, const std::vector<std::string>& headers,
                             const std::vector<std::vector<nlohmann::json>>& rows, const std::vector<double>& widths);

}  // namespace morvane::finance
