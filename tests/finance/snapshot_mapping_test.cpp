#include "finance/snapshot_mapping.h"

#include <gtest/gtest.h>

namespace morvane::finance {
namespace {

TEST(RestoreAccounts, KeepsExistingAccountsAndSendsTheRestToTheDefault) {
  RestoreAccounts accounts({{4, true}, {2, false}, {9, false}});
  EXPECT_EQ(accounts.account_for(2), 2);
  EXPECT_EQ(accounts.account_for(9), 9);
  EXPECT_EQ(accounts.account_for(7), 4);
  EXPECT_EQ(accounts.account_for(0), 4);  // payloads that never captured an account
}

TEST(RestoreAccounts, FallbackWithoutADefaultIsTheFirstListedAccount) {
  EXPECT_EQ(RestoreAccounts({{5, false}, {3, false}}).fallback(), 5);
  EXPECT_EQ(RestoreAccounts({{5, false}, {3, true}}).fallback(), 3);
  EXPECT_EQ(RestoreAccounts({}).fallback(), 1);
}

TEST(RestoreGoals, MapsOldIdsToNewOnes) {
  RestoreGoals goals;
  goals.add(3, 10);
  goals.add(5, 11);
  goals.add(3, 12);  // a second goal under an old id keeps the first mapping
  goals.add(0, 13);  // payloads without goal ids
  EXPECT_EQ(goals.goal_for(3), 10);
  EXPECT_EQ(goals.goal_for(5), 11);
  EXPECT_EQ(goals.goal_for(0), 0);
  EXPECT_EQ(goals.goal_for(8), 0);  // its goal is not in the snapshot
}

}  // namespace
}  // namespace morvane::finance
