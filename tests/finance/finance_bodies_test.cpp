// The finance bodies against a real database, for what the console cannot provoke: a statement
// that fails half way through a change (a trigger stands in for the failure), a read whose reply
// hides a failure, and snapshot payloads of older versions.
#include <gtest/gtest.h>

#include "finance/accounts.h"
#include "finance/budgets.h"
#include "finance/bulk_insert.h"
#include "finance/categories.h"
#include "finance/db_fixture.h"  // tests/finance
#include "finance/import_rules.h"
#include "finance/snapshots.h"
#include "finance/transactions.h"

namespace morvane::finance {
namespace {

using testing_db::FinanceDb;

// Builds an outgoing booking of amount 10 on a fixed date with id 0; the category defaults to
// "alt", the name the category tests rename or delete, so counting rows under "alt" afterwards
// shows whether any booking was moved.
Tx tx(std::string desc, std::string category = "alt", int64_t account_id = 1) {
  return Tx{0, "2024-03-01", std::move(desc), std::move(category), 10, "out", account_id, 0};
}

// Each test here adds a trigger that aborts one statement of a change with RAISE(ABORT). Counting
// rows afterwards then shows that the statements before the aborted one were undone as well.
class MultiStatementChanges : public FinanceDb {};

// The booking is stored before the trigger exists. The rename's error text is the trigger's own
// message, and the count of 1 shows the booking still carries 'alt', so no move to 'neu' outlived
// the aborted update.
TEST_F(MultiStatementChanges, ACategoryRenameThatFailsMovesNoTransaction) {
  ASSERT_TRUE(add_tx(conn(), tx("a")).ok());
  exec(
      "INSERT INTO categories (name) VALUES ('alt');"
      "CREATE TRIGGER fail BEFORE UPDATE ON categories BEGIN SELECT RAISE(ABORT, 'kaputt'); END;");
  auto renamed = categories_rename(state_, "alt", "neu");
  ASSERT_FALSE(renamed.ok());
  EXPECT_EQ(renamed.error().text, "kaputt");
  EXPECT_EQ(count("SELECT COUNT(*) FROM tx WHERE category = 'alt'"), 1);
}

// Both calls run against the same data with both triggers in place. The delete must leave the
// booking under 'alt'. The colour call for 'neu', which has no categories row yet, must fail and
// must leave no 'neu' row behind.
TEST_F(MultiStatementChanges, ACategoryDeleteOrColourThatFailsChangesNothing) {
  ASSERT_TRUE(add_tx(conn(), tx("a")).ok());
  exec(
      "INSERT INTO categories (name) VALUES ('alt');"
      "CREATE TRIGGER no_delete BEFORE DELETE ON categories BEGIN SELECT RAISE(ABORT, 'kaputt'); END;"
      "CREATE TRIGGER no_update BEFORE UPDATE ON categories BEGIN SELECT RAISE(ABORT, 'kaputt'); END;");
  EXPECT_FALSE(categories_delete(conn(), "alt", "").ok());
  EXPECT_EQ(count("SELECT COUNT(*) FROM tx WHERE category = 'alt'"), 1);
  EXPECT_FALSE(categories_set_color(conn(), "neu", "#fff").ok());
  EXPECT_EQ(count("SELECT COUNT(*) FROM categories WHERE name = 'neu'"), 0);
}

// The booking belongs to account 2. With the DELETE on accounts aborted, accounts_delete(conn, 2,
// 1) must fail, and the count shows the booking still points at account 2.
TEST_F(MultiStatementChanges, AnAccountDeleteThatFailsLeavesTheTransactionsWhereTheyWere) {
  exec("INSERT INTO accounts (id, name) VALUES (2, 'Spar');");
  ASSERT_TRUE(add_tx(conn(), tx("a", "x", 2)).ok());
  exec("CREATE TRIGGER fail BEFORE DELETE ON accounts BEGIN SELECT RAISE(ABORT, 'kaputt'); END;");
  EXPECT_FALSE(accounts_delete(conn(), 2, 1).ok());
  EXPECT_EQ(count("SELECT COUNT(*) FROM tx WHERE account_id = 2"), 1);
}

// The trigger fires only when a row's is_default goes from 1 to 0, so the update fails at the step
// that clears the flag on another account. The count shows account 2 kept the name 'Spar' and
// is_default 0, so the rename to 'Sparbuch' was undone too.
TEST_F(MultiStatementChanges, AnAccountUpdateThatCannotClearTheOthersIsUndone) {
  exec(
      "INSERT INTO accounts (id, name) VALUES (2, 'Spar');"
      "CREATE TRIGGER fail BEFORE UPDATE ON accounts WHEN OLD.is_default = 1 AND NEW.is_default = 0 "
      "BEGIN SELECT RAISE(ABORT, 'kaputt'); END;");
  Account spar{2, "Sparbuch", "", "", "", "", true, ""};
  EXPECT_FALSE(accounts_update(conn(), spar).ok());
  EXPECT_EQ(count("SELECT COUNT(*) FROM accounts WHERE name = 'Spar' AND is_default = 0"), 1);
}

// The trigger aborts only the third of four rows. A count of 0 shows the two rows before it were
// rolled back and the fourth was never stored; the reply carries the trigger's text.
TEST_F(MultiStatementChanges, ABulkInsertThatFailsOnOneRowStoresNone) {
  exec("CREATE TRIGGER fail BEFORE INSERT ON tx WHEN NEW.desc = 'boom' BEGIN SELECT RAISE(ABORT, 'kaputt'); END;");
  auto stored = bulk_insert_tx(state_, {tx("a"), tx("b"), tx("boom"), tx("c")});
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error().text, "kaputt");
  EXPECT_EQ(count("SELECT COUNT(*) FROM tx"), 0);
}

// The snapshot holds one booking and one goal, and no label is given. Once every insert into tx
// aborts, the restore must fail. The rows with id 1 in both tables must still be there, so the
// goals table was not emptied either.
TEST_F(MultiStatementChanges, ARestoreThatFailsKeepsTheTables) {
  ASSERT_TRUE(add_tx(conn(), tx("vorher")).ok());
  exec("INSERT INTO goals (name, target, deadline) VALUES ('Ziel', 1, 'd');");
  auto snap = create_snapshot(conn(), std::nullopt);
  ASSERT_TRUE(snap.ok());
  exec("CREATE TRIGGER fail BEFORE INSERT ON tx BEGIN SELECT RAISE(ABORT, 'kaputt'); END;");
  EXPECT_FALSE(restore_snapshot(conn(), snap->id).ok());
  EXPECT_EQ(count("SELECT COUNT(*) FROM tx WHERE id = 1"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM goals WHERE id = 1"), 1);
}

// Reads whose failure does not reach the reply: the call still answers ok with an empty result and
// writes an [ERROR] line tagged with its own name.
class HiddenFailures : public FinanceDb {};

// Dropping both tables makes every query fail with "no such table". monthly_budget_get still
// answers ok with no budget. check_duplicates answers ok with one false per input object, in input
// order: two objects give {false, false}.
TEST_F(HiddenFailures, KeepTheirRepliesAndAreLogged) {
  exec("DROP TABLE monthly_budgets; DROP TABLE tx;");
  auto budget = monthly_budget_get(state_, "2024-03");
  ASSERT_TRUE(budget.ok());
  EXPECT_EQ(*budget, std::nullopt);
  auto duplicates = check_duplicates(state_, {nlohmann::json::object(), nlohmann::json::object()}, std::nullopt);
  ASSERT_TRUE(duplicates.ok());
  EXPECT_EQ(*duplicates, (std::vector<bool>{false, false}));
  std::string log = log_text();
  EXPECT_NE(log.find("[ERROR] [monthly_budget_get] no such table: monthly_budgets"), std::string::npos) << log;
  EXPECT_NE(log.find("[ERROR] [check_duplicates] no such table: tx"), std::string::npos) << log;
}

// Of the three rules, only the first reads back. The second has a blob as match_type and the third
// has a NULL used_count. The reply holds the first rule under the JSON key matchValue, and the
// other two are reported together in a single log line with their count.
TEST_F(HiddenFailures, UnreadableImportRulesArePassedOverAndLogged) {
  exec(
      "INSERT INTO import_rules (match_type, match_value) VALUES ('contains', 'REWE');"
      "INSERT INTO import_rules (match_type, match_value) VALUES (X'00', 'blob');"
      "INSERT INTO import_rules (match_type, match_value, used_count) VALUES ('contains', 'leer', NULL);");
  auto rules = import_rules_get(state_);
  ASSERT_TRUE(rules.ok());
  ASSERT_EQ(rules->size(), 1u);
  EXPECT_EQ((*rules)[0]["matchValue"], "REWE");
  EXPECT_NE(log_text().find("[ERROR] [import_rules_get] 2 unreadable rules passed over"), std::string::npos);
}

class CategoryTotals : public FinanceDb {};

// At a million bookings the difference is reading the index alone or every row of the table too.
TEST_F(CategoryTotals, AreSummedFromTheIndexAlone) {
  // In SQLite, column 3 of an EXPLAIN QUERY PLAN row is its detail text. A single row means the
  // plan has no step besides the scan, such as a separate sort for grouping.
  auto plan = conn().query<std::string>(std::string("EXPLAIN QUERY PLAN ") + kCategoryStatsSql, {},
                                        [](store::Row& r) { return r.text(3); });
  ASSERT_TRUE(plan.ok()) << plan.error().text;
  ASSERT_EQ(plan->size(), 1u);
  EXPECT_EQ(plan->front(), "SCAN tx USING COVERING INDEX idx_tx_category_totals");
}

class OlderSnapshots : public FinanceDb {};

// The payload has only older fields. The booking has no goal_id and names account 9, which does
// not exist. The goal has no goal_type and no milestones. The snapshot is the first row of a fresh
// table, so it is restored by id 1.
TEST_F(OlderSnapshots, PayloadsWithoutTheNewerFieldsRestoreWithTheirDefaults) {
  exec(
      "INSERT INTO snapshots (timestamp, label, payload) VALUES ('t', 'alt', "
      "'{\"tx\":[{\"id\":4,\"date\":\"2024-01-01\",\"desc\":\"Miete\",\"category\":\"Wohnen\",\"amount\":800.0,"
      "\"type\":\"out\",\"account_id\":9}],"
      "\"goals\":[{\"id\":3,\"name\":\"Urlaub\",\"target\":1000.0,\"current\":0.0,\"deadline\":\"d\"}]}');");
  ASSERT_TRUE(restore_snapshot(conn(), 1).ok());
  // Each field that was missing from the payload must come back with its default: the booking on
  // account 1, goal_id 0, and the goal typed 'save' with NULL milestones.
  auto txs = all_tx();
  ASSERT_EQ(txs.size(), 1u);
  EXPECT_EQ(txs[0].account_id, 1) << "account 9 is gone: the default account";
  EXPECT_EQ(txs[0].goal_id, 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM goals WHERE goal_type = 'save' AND milestones IS NULL"), 1);
}

}  // namespace
}  // namespace morvane::finance
