// slot_fixture.h: putting a keyed connection into DbState's slot (as an unlock would) and using
// the one that is there, for the tests of commands that rekey or replace it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "store/cipher.h"
#include "store/db.h"
#include "store/db_state.h"
#include "store/schema.h"

namespace morvane::store::testing_files {

// `with_schema` also creates the tables, so that one key derivation makes and unlocks a database.
inline void put_in_slot(DbState& state, const std::filesystem::path& path, std::string_view password,
                        bool with_schema = false) {
  auto conn = Connection::open(path);
  ASSERT_TRUE(conn.ok()) << conn.error().text;
  ASSERT_TRUE(key_connection(*conn, password).ok());
  if (with_schema) {
    ASSERT_TRUE(run_schema_batch(*conn).ok());
  }
  auto slot = state.conn.lock();
  ASSERT_TRUE(slot.ok());
  **slot = std::move(*conn);
}

// The transaction count read through the slot's connection, or -1 when locked or unreadable.
inline int64_t slot_tx_count(DbState& state) {
  auto conn = get_conn(state);
  if (!conn.ok()) return -1;
  auto n = count_tx(**conn);
  return n.ok() ? *n : -1;
}

// Writes one more transaction through the slot's connection, then locks: the number of
// transactions the file holds afterwards under `password`, or -1 when the write failed or the
// password does not open the file. A connection that went on writing into a file other than the
// one under its name, or under another key, shows here.
inline int64_t tx_count_after_slot_write(DbState& state, const std::filesystem::path& path, std::string_view password) {
  {
    auto conn = get_conn(state);
    if (!conn.ok() ||
        !(*conn)
             ->execute("INSERT INTO tx (date, desc, category, amount, type) VALUES ('2025-02-02', 'danach', 'c', 1, "
                       "'out')")
             .ok()) {
      return -1;
    }
  }
  if (!close_connection(state).ok()) return -1;
  auto conn = Connection::open(path, OpenMode::kReadOnly);
  if (!conn.ok() || !key_connection(*conn, password).ok()) return -1;
  auto n = count_tx(*conn);
  return n.ok() ? *n : -1;
}

}  // namespace morvane::store::testing_files
