/*
 * Tests of get_setting and set_setting, called the way their command calls them: through get_conn,
 * with the slot guard held for the whole call. They cover a missing key, replacement, empty and
 * odd keys, non-text values, a missing table, a swap of the slot's database, and a locked or
 * poisoned slot.
 */
#include "store/settings.h"

#include <gtest/gtest.h>

#include "slot_fixture.h"
#include "store_files_fixture.h"

namespace morvane::store {
namespace {

using testing_files::put_in_slot;

constexpr const char* kPassword = "geheim1";

// The bodies as their command serves them: through get_conn, held for the call.
Result<std::optional<std::string>> get_setting(DbState& state, std::string key) {
  auto conn = get_conn(state);
  if (!conn.ok()) return conn.error();
  return store::get_setting(**conn, std::move(key));
}
// Same path as the reader; the guard is held across the write.
Result<void> set_setting(DbState& state, std::string key, std::string value) {
  auto conn = get_conn(state);
  if (!conn.ok()) return conn.error();
  return store::set_setting(**conn, std::move(key), std::move(value));
}

class SettingsTest : public testing_files::DataFolderTest {
 protected:
  // The slot gets a keyed connection with the full schema, so app_settings exists in every test.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(put_in_slot(state_, db_path(), kPassword, /*with_schema=*/true)); }
  // Counts the rows stored under key, so a replace can be told apart from a second insert; -1 when
  // the query fails.
  int64_t rows_for(const std::string& key) {
    auto conn = get_conn(state_);
    auto n = (*conn)->query_row<int64_t>("SELECT count(*) FROM app_settings WHERE key = ?1", {key},
                                         [](Row& r) { return r.i64(0); });
    return n.ok() ? *n : -1;
  }
};

TEST_F(SettingsTest, UnsetKeyIsNullNotAnError) {
  auto value = get_setting(state_, "theme");
  ASSERT_TRUE(value.ok()) << value.error().text;
  EXPECT_FALSE(value->has_value());
}

// The second write must replace the first, leaving exactly one row for the key.
TEST_F(SettingsTest, SecondWriteReplacesTheFirst) {
  ASSERT_TRUE(set_setting(state_, "theme", "dark").ok());
  ASSERT_TRUE(set_setting(state_, "theme", "light").ok());
  EXPECT_EQ(*get_setting(state_, "theme"), std::optional<std::string>("light"));
  EXPECT_EQ(rows_for("theme"), 1);
}

// An empty key and an empty value are stored and read back as text, not as null.
TEST_F(SettingsTest, EmptyKeyAndEmptyValueAreTexts) {
  ASSERT_TRUE(set_setting(state_, "", "").ok());
  EXPECT_EQ(*get_setting(state_, ""), std::optional<std::string>(""));
}

// Keys differing only in case are separate rows. A key shaped like SQL is bound as a parameter, so
// the table survives and the quote in the value comes back intact.
TEST_F(SettingsTest, KeysAreCaseSensitiveAndTakenAsData) {
  ASSERT_TRUE(set_setting(state_, "Theme", "a").ok());
  ASSERT_TRUE(set_setting(state_, "theme", "b").ok());
  ASSERT_TRUE(set_setting(state_, "x'); DROP TABLE app_settings; --", "c'd").ok());
  EXPECT_EQ(*get_setting(state_, "Theme"), std::optional<std::string>("a"));
  EXPECT_EQ(*get_setting(state_, "theme"), std::optional<std::string>("b"));
  EXPECT_EQ(*get_setting(state_, "x'); DROP TABLE app_settings; --"), std::optional<std::string>("c'd"));
}

// A blob value is reported as no value rather than as an error.
TEST_F(SettingsTest, NonTextValueReadsAsNull) {
  {
    auto conn = get_conn(state_);
    ASSERT_TRUE((*conn)->execute_batch("INSERT INTO app_settings (key, value) VALUES ('n', X'6869');").ok());
  }
  auto value = get_setting(state_, "n");
  ASSERT_TRUE(value.ok());
  EXPECT_FALSE(value->has_value());
}

// After the table is dropped, reading still succeeds with no value, while writing returns the
// engine's own message.
TEST_F(SettingsTest, MissingTableReadsNullAndFailsToWrite) {
  {
    auto conn = get_conn(state_);
    ASSERT_TRUE((*conn)->execute_batch("DROP TABLE app_settings;").ok());
  }
  auto value = get_setting(state_, "theme");
  ASSERT_TRUE(value.ok());
  EXPECT_FALSE(value->has_value());
  auto written = set_setting(state_, "theme", "dark");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().text, "no such table: app_settings");
}

// Settings belong to the file: after another database is put into the slot, the key written before
// is not found.
TEST_F(SettingsTest, FollowTheDatabaseInTheSlot) {
  ASSERT_TRUE(set_setting(state_, "theme", "dark").ok());
  std::filesystem::path other = dir_ / "finanz_p2.sqlite";
  ASSERT_NO_FATAL_FAILURE(put_in_slot(state_, other, kPassword, /*with_schema=*/true));
  EXPECT_FALSE(get_setting(state_, "theme")->has_value());
}

// close_connection leaves the slot locked and poison() marks the lock, so both calls fail with the
// matching text before any SQL runs.
TEST_F(SettingsTest, LockedOrPoisonedRunsNothing) {
  ASSERT_TRUE(close_connection(state_).ok());
  EXPECT_EQ(get_setting(state_, "k").error().text, kLockedText);
  EXPECT_EQ(set_setting(state_, "k", "v").error().text, kLockedText);
  state_.conn.poison();
  EXPECT_EQ(get_setting(state_, "k").error().text, kPoisonedLockText);
  EXPECT_EQ(set_setting(state_, "k", "v").error().text, kPoisonedLockText);
}

}  // namespace
}  // namespace morvane::store
