// duplicate_key.h: how check_duplicates reads one statement item and when two items count as the
// same booking: equal date, amount in cents, type and first 30 characters of the description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace morvane::finance {

struct DuplicateKey {
  std::string date;
  int64_t cents = 0;
  std::string type;
  std::string excerpt;
  bool operator==(const DuplicateKey&) const = default;
};

struct DuplicateKeyHash {
  size_t operator()(const DuplicateKey& key) const;
};

struct DuplicateItem {
  DuplicateKey key;
  double abs_amount = 0;  // what the count statement compares, not the cents
};

// `date`, `desc` and `type` when they are strings (else empty), the absolute `amount` when it is a
// number (else 0); any other JSON value reads as all empty.
DuplicateItem read_duplicate_item(const nlohmann::json& item);

// The amount times 100, rounded half away from zero, held to the int64 range.
int64_t amount_cents(double abs_amount);

}  // namespace morvane::finance
