/*
 * Reads one JSON statement item into the key that `check_duplicates` groups items by, and hashes
 * that key. Members that are missing or of the wrong type read as empty or zero instead of
 * failing.
 */
#include "finance/duplicate_key.h"

#include <cmath>
#include <functional>
#include <limits>

#include "base/utf8.h"

namespace morvane::finance {
namespace {

constexpr size_t kExcerptChars = 30;

std::string string_member(const nlohmann::json& item, const char* key) {
  auto it = item.find(key);
  if (it == item.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

}  // namespace

size_t DuplicateKeyHash::operator()(const DuplicateKey& key) const {
  std::hash<std::string> text;
  size_t h = text(key.date);
  // Combines the four member hashes by multiplying by 31 and adding, so the order of the fields
  // changes the result.
  h = h * 31 + std::hash<int64_t>()(key.cents);
  h = h * 31 + text(key.type);
  return h * 31 + text(key.excerpt);
}

int64_t amount_cents(double abs_amount) {
  double cents = std::round(abs_amount * 100);  // std::round: halves away from zero
  // `round` keeps NaN as NaN (a NaN input, or infinity times 100), and it is mapped to 0.
  if (std::isnan(cents)) return 0;
  // 9.2233720368547758e18 is 2^63. Casting a double at or beyond ±2^63 to int64 is undefined, so
  // those values are clamped first.
  if (cents >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (cents <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(cents);
}

DuplicateItem read_duplicate_item(const nlohmann::json& item) {
  DuplicateItem out;
  if (!item.is_object()) return out;
  out.key.date = string_member(item, "date");
  out.key.type = string_member(item, "type");
  std::string desc = string_member(item, "desc");
  out.key.excerpt = std::string(first_chars(desc, kExcerptChars));
  auto amount = item.find("amount");
  // `fabs` gives -12.5 and 12.5 the same key. A missing or non-numeric amount stays 0.
  if (amount != item.end() && amount->is_number()) out.abs_amount = std::fabs(amount->get<double>());
  out.key.cents = amount_cents(out.abs_amount);
  return out;
}

}  // namespace morvane::finance
