// store_files_fixture.h: a data folder in a temp dir with a DbState on its "finanz.sqlite", and
// small helpers to make database files the way the lifecycle and backup tests need them.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "store/cipher.h"
#include "store/clock.h"
#include "store/db.h"
#include "store/db_state.h"
#include "store/schema.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace morvane::store::testing_files {

namespace fs = std::filesystem;

// A local wall-clock time, so that expected file names do not depend on the test's time zone.
inline TimePoint local_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// An encrypted database with the schema and `tx_rows` transactions described as "desc<i>".
inline void make_encrypted_db(const fs::path& path, std::string_view password, int tx_rows = 0) {
  auto conn = Connection::open(path);
  ASSERT_TRUE(conn.ok()) << conn.error().text;
  ASSERT_TRUE(key_connection(*conn, password).ok());
  ASSERT_TRUE(run_schema_batch(*conn).ok());
  ASSERT_TRUE(conn->execute_batch("BEGIN").ok());
  for (int i = 0; i < tx_rows; ++i) {
    ASSERT_TRUE(conn->execute("INSERT INTO tx (date, desc, category, amount, type) VALUES ('2025-01-01', ?1, 'c', "
                              "1.5, 'out')",
                              {"desc" + std::to_string(i)})
                    .ok());
  }
  ASSERT_TRUE(conn->execute_batch("COMMIT").ok());
}

// The number of transactions, or -1 when `password` does not open the file.
inline int64_t tx_count(const fs::path& path, std::string_view password) {
  auto conn = Connection::open(path, OpenMode::kReadOnly);
  if (!conn.ok() || !key_connection(*conn, password).ok()) return -1;
  auto n = count_tx(*conn);
  return n.ok() ? *n : -1;
}

inline void set_mtime(const fs::path& path, int64_t seconds_since_1970) {
  auto sys = std::chrono::system_clock::time_point(std::chrono::seconds(seconds_since_1970));
  fs::last_write_time(path, std::chrono::file_clock::from_sys(sys));
}

class DataFolderTest : public ::testing::Test {
 protected:
  void TearDown() override { testing_support::release_clock(); }

  fs::path db_path() const { return dir_ / "finanz.sqlite"; }
  fs::path backups() const { return dir_ / "backups"; }
  bool slot_is_empty() {
    auto conn = state_.conn.lock();
    return conn.ok() && !(**conn).has_value();
  }
  std::string log_text() const { return testing_support::read_file(dir_ / "morvane.log"); }

  testing_support::TempDir dir_;
  DbState state_{dir_ / "finanz.sqlite"};
};

}  // namespace morvane::store::testing_files
