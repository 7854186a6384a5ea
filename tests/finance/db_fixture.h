// db_fixture.h: an open, unencrypted profile database in the state's slot, with the schema and
// the default account, for the tests of the finance bodies. No key derivation: the bodies do not
// care whether the file is encrypted.
#pragma once

#include <gtest/gtest.h>

#include "finance/transactions.h"
#include "store/db_state.h"
#include "store/log.h"
#include "store/schema.h"
#include "support/temp_dir.h"

namespace morvane::finance::testing_db {

class FinanceDb : public ::testing::Test {
 protected:
  void SetUp() override {
    auto conn = store::Connection::open(db_path());
    ASSERT_TRUE(conn.ok()) << conn.error().text;
    ASSERT_TRUE(store::run_schema_batch(*conn).ok());
    ASSERT_TRUE(store::ensure_default_account(*conn, store::DefaultAccount::kInsertWhenMissing).ok());
    auto slot = state_.conn.lock();
    ASSERT_TRUE(slot.ok());
    **slot = std::move(*conn);
  }

  std::filesystem::path db_path() const { return dir_ / "finanz.sqlite"; }
  store::Connection& conn() { return **state_.conn.lock().value(); }
  void exec(const char* sql) { ASSERT_TRUE(conn().execute_batch(sql).ok()) << sql; }
  int64_t count(const char* sql) {
    auto n = conn().query_row<int64_t>(sql, {}, [](store::Row& r) { return r.i64(0); });
    return n.ok() ? *n : -1;
  }
  std::string log_text() { return testing_support::read_file(store::log_path_for(db_path())); }
  // The transactions as get_all_tx hands them out, newest first.
  std::vector<Tx> all_tx() {
    std::vector<Tx> out;
    auto rows = get_all_tx(conn());
    EXPECT_TRUE(rows.ok()) << rows.error().text;
    if (rows.ok()) {
      EXPECT_TRUE(rows->for_each([&](const Tx& tx) { out.push_back(tx); }).ok());
    }
    return out;
  }

  testing_support::TempDir dir_;
  store::DbState state_{dir_ / "finanz.sqlite"};
};

}  // namespace morvane::finance::testing_db
