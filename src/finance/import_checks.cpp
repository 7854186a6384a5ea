/*
 * Decides which reviewed statement rows may be stored, and builds the log texts for the rows
 * passed over and for the import summary.
 */
#include "finance/import_checks.h"

#include <charconv>
#include <cmath>

#include "base/unicode_space.h"
#include "base/utf8.h"
#include "finance/text_rules.h"

namespace morvane::finance {
namespace {

constexpr size_t kDateBytes = 10;
constexpr size_t kLoggedDescChars = 30;

bool date_passes(const std::string& date) {
  if (date.size() != kDateBytes) return false;
  // Slicing by characters rather than bytes yields the fifth character whole: for "1234-56-78" the
  // first five are "1234-", and dropping the first four leaves "-".
  std::string_view fifth = first_chars(date, 5).substr(first_chars(date, 4).size());
  return fifth == "-";
}

}  // namespace

bool passes_import_checks(const Tx& tx) {
  bool amount_ok = tx.amount > 0 && tx.amount <= kMaxImportAmount;  // false for NaN too
  return date_passes(tx.date) && amount_ok && !trim_unicode_space(tx.desc).empty() &&
         (tx.type == "in" || tx.type == "out");
}

std::string plain_number_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Large enough for fixed notation of any finite double; the longest, the smallest subnormal near
  // 5e-324, needs about 330 characters.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

std::string skipped_tx_log_text(const Tx& tx) {
  std::string out = "Skipped invalid tx: date=";
  out += without_control_chars(tx.date);
  out += ", desc=";
  // The description is cut to its first 30 characters before its control characters are cleaned
  // out.
  out += without_control_chars(first_chars(tx.desc, kLoggedDescChars));
  out += ", amount=";
  out += plain_number_text(tx.amount);
  out += ", type=";
  out += without_control_chars(tx.type);
  return out;
}

std::string import_summary_log_text(size_t stored, size_t total, size_t skipped) {
  return std::to_string(stored) + " of " + std::to_string(total) + " items imported, " + std::to_string(skipped) +
         " skipped due to validation";
}

}  // namespace morvane::finance
