/*
 * Tests write_keyed_copy and replace_with_keyed_copy. Both copy an open source connection into a
 * file keyed with another password, and write_keyed_copy returns a connection to the copy.
 * tx_count reads a file under a given key and gives -1 here when that key does not open it. The
 * cases are a full copy with indexes and the AUTOINCREMENT counter, a plain source, a leftover
 * target and journal, a password with a NUL, and the rename over the database.
 */
#include "store/keyed_copy.h"

#include <gtest/gtest.h>

#include "store/backups_internal.h"
#include "store/cipher.h"
#include "store_files_fixture.h"
#include "test_passwords.h"

namespace morvane::store {
namespace {

namespace fs = std::filesystem;
using testing_files::make_encrypted_db;
using testing_files::tx_count;

class KeyedCopyTest : public testing_files::DataFolderTest {
 protected:
  fs::path copy_path() const { return dir_ / "copy.sqlite"; }
  std::string scalar(Connection& conn, std::string_view sql) {
    auto row = conn.query_row<std::string>(sql, {}, [](Row& r) { return r.text(0); });
    // On failure the error text is returned in place of a value, so a failing query shows up in
    // the compared string.
    return row.ok() ? *row : row.error().text;
  }
};

// Every table with its rows, the indexes, and where AUTOINCREMENT goes on: the copy is the same
// database under the other password.
TEST_F(KeyedCopyTest, CopiesTheWholeDatabaseUnderTheNewPassword) {
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 5));
  auto source = open_keyed(db_path(), kOld);
  ASSERT_TRUE(source.ok());
  // Deleting id 5 first means only the copied AUTOINCREMENT counter, not max(id), can make the
  // next id 6.
  ASSERT_TRUE(
      source->execute_batch("DELETE FROM tx WHERE id = 5; INSERT INTO app_settings VALUES ('theme', 'hell');").ok());

  {
    auto copy = write_keyed_copy(*source, copy_path(), kNew);
    ASSERT_TRUE(copy.ok()) << copy.error().text;
    EXPECT_EQ(scalar(*copy, "SELECT group_concat(desc) FROM tx"), "desc0,desc1,desc2,desc3");
    EXPECT_EQ(scalar(*copy, "SELECT value FROM app_settings WHERE key = 'theme'"), "hell");
    // sql IS NOT NULL leaves out automatic indexes, which have no SQL text, so only created
    // indexes are compared.
    EXPECT_EQ(scalar(*copy, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"),
              scalar(*source, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
    ASSERT_TRUE(copy->execute("INSERT INTO tx (date, desc, category, amount, type) VALUES ('2025-01-01', 'x', 'c', "
                              "1, 'out')")
                    .ok());
    EXPECT_EQ(copy->last_insert_rowid(), 6) << "AUTOINCREMENT does not hand out an id it gave before";
  }

  // Five rows remain: the four copied ones and the one inserted above. The copy's connection was
  // closed at the end of the block.
  EXPECT_EQ(tx_count(copy_path(), kNew), 5);
  EXPECT_EQ(tx_count(copy_path(), kOld), -1);
  EXPECT_EQ(tx_count(db_path(), kOld), 4) << "the source is left as it is";
}

TEST_F(KeyedCopyTest, APlainDatabaseIsCopiedEncrypted) {
  {
    auto plain = Connection::open(db_path());
    ASSERT_TRUE(plain.ok());
    ASSERT_TRUE(run_schema_batch(*plain).ok());
  }
  auto plain = Connection::open(db_path());
  ASSERT_TRUE(write_keyed_copy(*plain, copy_path(), kNew).ok());
  // The copy does not read without a key, so a plain source still yields an encrypted file.
  EXPECT_FALSE(reads_without_key(copy_path()));
  EXPECT_EQ(tx_count(copy_path(), kNew), 0);
}

// What an earlier attempt left is not taken for the copy: it may hold another key, or half the rows.
TEST_F(KeyedCopyTest, ALeftoverFileIsReplaced) {
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 2));
  // The leftover holds seven rows under another password and sits beside a garbage journal. The
  // new copy must hold exactly the source's two rows.
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(copy_path(), "anders1", 7));
  testing_support::write_file(dir_ / "copy.sqlite-journal", "not a journal");
  auto source = open_keyed(db_path(), kOld);
  ASSERT_TRUE(write_keyed_copy(*source, copy_path(), kNew).ok());
  EXPECT_EQ(tx_count(copy_path(), kNew), 2);
}

TEST_F(KeyedCopyTest, APasswordWithANulIsRefusedAndNothingIsLeft) {
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 1));
  auto source = open_keyed(db_path(), kOld);
  // The explicit length keeps the NUL and the bytes after it inside the password.
  auto copy = write_keyed_copy(*source, copy_path(), SecretString(std::string("neu2\0pass", 9)));
  ASSERT_FALSE(copy.ok());
  EXPECT_EQ(copy.error().text, kPasswordNulText);
  // After the refusal no file is left at the target path.
  EXPECT_FALSE(fs::exists(copy_path()));
}

TEST_F(KeyedCopyTest, ReplacingRenamesTheCopyOverTheDatabase) {
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 3));
  auto source = open_keyed(db_path(), kOld);
  ASSERT_TRUE(replace_with_keyed_copy(*source, db_path(), kNew).ok());
  EXPECT_EQ(tx_count(db_path(), kNew), 3);
  EXPECT_EQ(tx_count(db_path(), kOld), -1);
  // new_database_path_for names the place where the copy is written before the rename; nothing
  // remains there afterwards.
  EXPECT_FALSE(fs::exists(new_database_path_for(db_path())));
}

}  // namespace
}  // namespace morvane::store
