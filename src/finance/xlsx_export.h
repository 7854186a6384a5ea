// xlsx_export.h: a spreadsheet file laid out from a table the front end composed. One worksheet:
// the headers in bold in row 0, each row below them, numbers shown as "#,##0.00", column widths as
// given. Needs no database. Every failure is the XLSX writer's own error text, and a worksheet
// name holding a control character or another character XML cannot carry is refused in the same
// way; nothing is saved before the whole workbook is built, and an existing file at `path` stays
// as it was on failure. Only a regular file is replaced: anything else at `path` (a folder, a
// pipe, a device, a socket) fails as a file the writer cannot create does. Every text passes
// through xlsx_cell_text first, so that every reader gives back the same text.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace morvane::finance {

// A text as it can stand in a sheet: CR LF and a lone CR become LF, and the other control
// characters but tab and LF are dropped. XML cannot carry those, so the writer would store them as
// "_x000D_"-style escapes, which many readers show as they stand. U+FFFE, U+FFFF and a byte that
// starts no UTF-8 character are dropped as well: the writer would put them into the XML as they
// are, and no reader could open the file. A "_xHHHH_" that is the text's own gets its underscore
// escaped ("_x005F_"), the format's way of keeping a reader from decoding it.
std::string xlsx_cell_text(std::string_view text);

// Cells by JSON kind: null leaves the cell empty, a boolean is a boolean cell, a number a number
// cell in the number format, a text a text cell, a list or object its compact JSON text. Returns
// the number of entries in `rows`.
Result<uint64_t> export_xlsx(const std::string& path, const std::string& sheet, const std::vector<std::string>& headers,
                             const std::vector<std::vector<nlohmann::json>>& rows, const std::vector<double>& widths);

}  // namespace morvane::finance
