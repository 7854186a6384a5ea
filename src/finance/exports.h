// exports.h: the CSV and JSON exports of the database to a path the user chose. Both read
// everything first and write the whole file at once through export_file.h, so a failure leaves no
// part of a file and keeps an earlier file of the same name; anything at the path that is not a
// regular file is refused with the write message. The formats are csv_export.h's and
// json_export.h's. The XLSX export needs no database: xlsx_export.h.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "store/db.h"

namespace morvane::finance {

// All transactions, latest date first; returns their number.
Result<uint64_t> export_csv(store::Connection& conn, std::string path);
// Transactions, goals and categories; returns "{n} Transaktionen, {m} Ziele, {k} Kategorien".
Result<std::string> export_json(store::Connection& conn, std::string path);

}  // namespace morvane::finance
