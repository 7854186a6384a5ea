// import_checks.h: the checks a reviewed statement row passes before bulk_insert_tx stores it,
// and the log texts that report the rows it passes over. Log texts quote the row's own fields with
// every control character made a space, so a description cannot forge a line of the log.
#pragma once

#include <cstddef>
#include <string>

#include "finance/records.h"

namespace morvane::finance {

inline constexpr double kMaxImportAmount = 10'000'000;

// A date of exactly 10 bytes whose fifth character is "-"; an amount above 0 and at most ten
// million; a description that is not only white space; the type "in" or "out". Nothing else.
bool passes_import_checks(const Tx& tx);

// The shortest text that reads back as the same double, without exponent: 100, 12.5, -3, 1e+16
// as 10000000000000000.
std::string plain_number_text(double value);

// "Skipped invalid tx: date=…, desc=<first 30 characters>, amount=…, type=…"
std::string skipped_tx_log_text(const Tx& tx);

// "3 of 5 items imported, 2 skipped due to validation"
std::string import_summary_log_text(size_t stored, size_t total, size_t skipped);

}  // namespace morvane::finance
