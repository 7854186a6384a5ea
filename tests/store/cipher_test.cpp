/*
 * Checks open_keyed on files made by make_encrypted_db. The right key opens the file, and a wrong
 * key fails as kWrongKey with the engine's text. A keyed connection carries the configured page
 * cache, and a path that cannot be opened fails as kIo.
 */
#include "store/cipher.h"

#include <gtest/gtest.h>

#include "store_files_fixture.h"
#include "support/temp_dir.h"

namespace morvane::store {
namespace {

using testing_files::make_encrypted_db;

TEST(OpenKeyed, TellsTheRightKeyFromAWrongOne) {
  testing_support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(dir / "a.sqlite", "right1"));
  EXPECT_TRUE(open_keyed(dir / "a.sqlite", "right1", OpenMode::kReadOnly).ok());
  // The same file is opened with another key; the error kind is what tells this apart from an I/O
  // failure.
  auto wrong = open_keyed(dir / "a.sqlite", "wrong1", OpenMode::kReadOnly);
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().kind, ErrorKind::kWrongKey);
  EXPECT_EQ(wrong.error().text, "file is not a database");
}

TEST(OpenKeyed, SetsThePageCacheOnceKeyed) {
  testing_support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(dir / "a.sqlite", "right1"));
  auto conn = open_keyed(dir / "a.sqlite", "right1");
  ASSERT_TRUE(conn.ok()) << conn.error().text;
  auto size = conn->query_row<int64_t>("PRAGMA cache_size;", {}, [](Row& r) { return r.i64(0); });
  ASSERT_TRUE(size.ok()) << size.error().text;
  EXPECT_EQ(*size, -kCacheKiB);
}

TEST(OpenKeyed, AFileThatCannotBeOpenedIsAnIoFailure) {
  testing_support::TempDir dir;
  // The parent folder does not exist, so the open fails before any key can be tried.
  auto conn = open_keyed(dir / "missing" / "a.sqlite", "right1");
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ(conn.error().kind, ErrorKind::kIo);
  EXPECT_EQ(conn.error().text, "unable to open database file");
}

}  // namespace
}  // namespace morvane::store
