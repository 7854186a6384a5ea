/*
 * Maps captured account and goal ids to the ids that a restore writes.
 */
#include "finance/snapshot_mapping.h"

#include <algorithm>

namespace morvane::finance {

RestoreAccounts::RestoreAccounts(const std::vector<AccountRef>& accounts) {
  for (const AccountRef& a : accounts) existing_.insert(a.id);
  // find_if returns the earliest default, so list order decides among several defaults.
  auto first_default = std::find_if(accounts.begin(), accounts.end(), [](const AccountRef& a) { return a.is_default; });
  if (first_default != accounts.end()) {
    fallback_ = first_default->id;
  } else if (!accounts.empty()) {
    fallback_ = accounts.front().id;
  }
}

int64_t RestoreAccounts::account_for(int64_t captured) const {
  // For example, captured 7 with existing accounts {1, 3} gives the fallback.
  return existing_.contains(captured) ? captured : fallback_;
}

void RestoreGoals::add(int64_t old_id, int64_t new_id) {
  // try_emplace leaves an earlier mapping of the same old id untouched.
  if (old_id != 0) new_ids_.try_emplace(old_id, new_id);
}

int64_t RestoreGoals::goal_for(int64_t captured) const {
  auto it = new_ids_.find(captured);
  return it == new_ids_.end() ? 0 : it->second;
}

}  // namespace morvane::finance
