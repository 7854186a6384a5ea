// snapshot_mapping.h: where the records of a snapshot land when it is restored. Goals get new ids,
// so each transaction's goal link is carried over to its goal's new id; a transaction whose
// account no longer exists goes to the default account instead of naming a missing one.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "finance/records.h"

namespace morvane::finance {

// Account ids and whether each is the default, in the order the account list shows them.
struct AccountRef {
  int64_t id = 0;
  bool is_default = false;
};

class RestoreAccounts {
 public:
  // The fallback is the first default account in list order, else the first account, else 1
  // (the column's default, for a table the user has emptied).
  explicit RestoreAccounts(const std::vector<AccountRef>& accounts);
  int64_t account_for(int64_t captured) const;
  int64_t fallback() const { return fallback_; }

 private:
  std::unordered_set<int64_t> existing_;
  int64_t fallback_ = 1;
};

// Old goal id to the id its goal got on restore. The first goal of an id wins; 0 never maps.
class RestoreGoals {
 public:
  void add(int64_t old_id, int64_t new_id);
  // The new id of a captured link, or 0 (no goal) when its goal is not in the snapshot.
  int64_t goal_for(int64_t captured) const;

 private:
  std::unordered_map<int64_t, int64_t> new_ids_;
};

}  // namespace morvane::finance
