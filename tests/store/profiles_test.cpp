/*
 * Tests the profile list and the commands that create, update, delete and switch profiles, all in
 * a temporary data folder. The commands read and change shared state: the active database path,
 * the connection slot and the pending recovery key. Pure helpers come first: the database path for
 * an id, the smallest free id among three, and removing entries. The fixture writes the list file
 * directly and can set the active path or fill the slot without calling a command. Each test
 * therefore starts from a chosen state and then checks the files, the list, the active path and
 * the slot.
 */
#include "store/profiles.h"

#include <gtest/gtest.h>

#include "store/backups.h"
#include "store/cipher.h"
#include "store/recovery.h"
#include "store_files_fixture.h"

namespace morvane::store {
namespace {

using testing_files::DataFolderTest;
using testing_files::local_time;
using testing_files::make_encrypted_db;
using testing_files::tx_count;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

constexpr const char* kProfilePw = "profil22";

// Builds a fixed entry so that entries read back can be compared whole with ==; only the first
// profile is normally marked owner.
ProfileMeta meta(uint32_t id, bool owner = false) {
  return ProfileMeta{.id = id,
                     .name = "P" + std::to_string(id),
                     .color = "#000000",
                     .image = std::nullopt,
                     .is_owner = owner,
                     .created_at = "2025-01-01T10:00:00+01:00"};
}

std::vector<uint32_t> ids(const std::vector<ProfileMeta>& profiles) {
  std::vector<uint32_t> out;
  for (const auto& p : profiles) out.push_back(p.id);
  return out;
}

TEST(ProfileDbPath, NamesTheFirstAndTheOthers) {
  EXPECT_EQ(profile_db_path("/d", 1), fs::path("/d/finanz.sqlite"));
  EXPECT_EQ(profile_db_path("/d", 2), fs::path("/d/finanz_p2.sqlite"));
  EXPECT_EQ(profile_db_path("/d", 10), fs::path("/d/finanz_p10.sqlite"));
}

// The limit is three: {1,3} gives 2, and {2,7} gives 1 because 7 blocks nothing below it. Ids 1, 2
// and 3, in any order, leave no free id.
TEST(FirstFreeProfileId, TakesTheSmallestUnusedOfThree) {
  EXPECT_EQ(first_free_profile_id({}), 1u);
  EXPECT_EQ(first_free_profile_id({meta(1), meta(3)}), 2u);
  EXPECT_EQ(first_free_profile_id({meta(2), meta(7)}), 1u);
  EXPECT_EQ(first_free_profile_id({meta(3), meta(1), meta(2)}), std::nullopt);
}

// From {3,2,1,2} both entries with id 2 are removed and the rest keep their order, giving {3,1}.
TEST(RemoveProfileEntry, RemovesEveryMatchAndKeepsTheOrder) {
  std::vector<ProfileMeta> list = {meta(3), meta(2), meta(1), meta(2)};
  remove_profile_entry(list, 2);
  EXPECT_EQ(ids(list), (std::vector<uint32_t>{3, 1}));
}

class Profiles : public DataFolderTest {
 protected:
  fs::path profiles_json() const { return dir_ / "profiles.json"; }
  // Uses ASSERT inside a void helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
  // test when the save fails.
  void write_list(std::vector<ProfileMeta> list) { ASSERT_TRUE(save_profiles(dir_.path(), {std::move(list)}).ok()); }
  // Sets the active database path directly, bypassing whatever checks and slot handling
  // profile_switch performs.
  void activate(uint32_t id) { **state_.db_path.lock() = profile_db_path(dir_.path(), id); }
  // Fills the connection slot with an opened connection so a test can see whether a command
  // empties it.
  void open_slot(const fs::path& path) { **state_.conn.lock() = std::move(*Connection::open(path)); }
  // Lists the copies a load sets aside when profiles.json cannot be read; their names end in the
  // time of that load.
  std::vector<fs::path> damaged_copies() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      if (e.path().filename().string().starts_with("profiles.json.damaged-")) out.push_back(e.path());
    }
    return out;
  }
};

// With neither a list file nor a first database there is no profile, and listing must not create
// the file.
TEST_F(Profiles, FirstStartListsNothingAndWritesNothing) {
  auto list = profiles_list(state_);
  ASSERT_TRUE(list.ok());
  EXPECT_TRUE(list->empty());
  EXPECT_FALSE(fs::exists(profiles_json()));
}

// Even an empty file at the first database path counts as an existing profile. Listing builds the
// default owner entry with id 1 and writes it, so the next load reads the same entry from disk.
TEST_F(Profiles, AnExistingFirstDatabaseGetsTheDefaultEntryWrittenOnce) {
  write_file(db_path(), "");
  MORVANE_FIX_CLOCK(local_time(2025, 3, 1, 9, 15, 2));
  auto list = profiles_list(state_);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 1u);
  const ProfileMeta& p = (*list)[0];
  EXPECT_EQ(p.id, 1u);
  EXPECT_EQ(p.name, "Profil 1");
  EXPECT_EQ(p.color, "#4f7cff");
  EXPECT_FALSE(p.image.has_value());
  EXPECT_TRUE(p.is_owner);
  // Only the first 19 characters, the date and time set by the fixed clock, are compared; the
  // offset that follows is not.
  EXPECT_EQ(p.created_at.substr(0, 19), "2025-03-01T09:15:02");
  ASSERT_TRUE(fs::exists(profiles_json()));
  EXPECT_EQ(load_profiles(dir_.path()).profiles, *list);
}

TEST_F(Profiles, SavedFileReadsBackInThePrettyForm) {
  ProfileMeta with_image = meta(2);
  with_image.image = "data:image/png;base64,AAAA";
  ASSERT_NO_FATAL_FAILURE(write_list({meta(1, true), with_image}));
  std::string text = read_file(profiles_json());
  // Two-space indentation, beginning with the first entry's id.
  EXPECT_TRUE(text.starts_with("{\n  \"profiles\": [\n    {\n      \"id\": 1,")) << text;
  EXPECT_TRUE(text.ends_with("\n}")) << text;
  EXPECT_EQ(load_profiles(dir_.path()).profiles, (std::vector<ProfileMeta>{meta(1, true), with_image}));
  // The save leaves no temporary file behind.
  EXPECT_FALSE(fs::exists(dir_ / "profiles.json.tmp"));
}

TEST_F(Profiles, ADamagedFileIsKeptAsideBeforeItIsReplaced) {
  write_file(profiles_json(), "{\"profiles\": [ {\"id\": 1, \"name\": \"Ann");
  // Without a first database nothing is written: the damaged file stays where it is.
  EXPECT_TRUE(load_profiles(dir_.path()).profiles.empty());
  EXPECT_TRUE(damaged_copies().empty());

  // Once the first database exists, the load builds the default entry. The unreadable file is
  // first kept aside under a name carrying the clock's time, where 09:15:02 becomes 091502.
  write_file(db_path(), "");
  MORVANE_FIX_CLOCK(local_time(2025, 3, 1, 9, 15, 2));
  auto list = load_profiles(dir_.path()).profiles;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Profil 1");
  ASSERT_EQ(damaged_copies(), std::vector<fs::path>{dir_ / "profiles.json.damaged-2025-03-01_091502"});
  EXPECT_EQ(read_file(damaged_copies()[0]), "{\"profiles\": [ {\"id\": 1, \"name\": \"Ann");
  // A second load reads the rewritten list back unchanged.
  EXPECT_EQ(load_profiles(dir_.path()).profiles, list);
}

// With no list, the first create takes id 1, becomes owner and gets the first database path,
// created empty under the given password.
TEST_F(Profiles, CreateGivesTheFirstProfileTheOwnersDatabase) {
  auto key = profiles_create(state_, "Anna", kProfilePw, "#ff0000");
  ASSERT_TRUE(key.ok()) << key.error().text;
  ASSERT_EQ(key->size(), 19u);
  auto list = load_profiles(dir_.path()).profiles;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, 1u);
  EXPECT_EQ(list[0].name, "Anna");
  EXPECT_EQ(list[0].color, "#ff0000");
  EXPECT_TRUE(list[0].is_owner);
  EXPECT_EQ(tx_count(db_path(), kProfilePw), 0);
  // The returned key opens the new recovery file and yields the profile password.
  auto stored = recovery_read(db_path(), *key);
  ASSERT_TRUE(stored.ok());
  EXPECT_TRUE(*stored == kProfilePw);
  // Creating does not unlock: the slot stays empty and the active path is the first database.
  EXPECT_TRUE(slot_is_empty());
  EXPECT_EQ(*active_db_path(state_), db_path());
}

// With ids 1 and 3 listed, the create takes 2 as a non-owner, and its database starts with one
// account. A further create then finds all three ids taken.
TEST_F(Profiles, CreateFillsTheGapAndStopsAtThree) {
  ASSERT_NO_FATAL_FAILURE(write_list({meta(1, true), meta(3)}));
  auto key = profiles_create(state_, "Ben", kProfilePw, "#00ff00");
  ASSERT_TRUE(key.ok()) << key.error().text;
  auto list = load_profiles(dir_.path()).profiles;
  EXPECT_EQ(ids(list), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_FALSE(list[1].is_owner);
  auto conn = Connection::open(dir_ / "finanz_p2.sqlite", OpenMode::kReadOnly);
  ASSERT_TRUE(key_connection(*conn, kProfilePw).ok());
  EXPECT_EQ(*count_accounts(*conn), 1);

  auto full = profiles_create(state_, "Cleo", kProfilePw, "#0000ff");
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error().text, "max_profiles");
}

// Profile 2 is active and is not the owner, so create is refused. The too-short password then
// gives pw_too_short while profile 2 is still active, so the password rules are checked before
// ownership.
TEST_F(Profiles, CreateIsForTheOwnerOnlyAndChecksThePasswordFirst) {
  ASSERT_NO_FATAL_FAILURE(write_list({meta(1, true), meta(2)}));
  activate(2);
  auto other = profiles_create(state_, "X", kProfilePw, "#fff");
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(other.error().text, "not_owner");
  auto weak = profiles_create(state_, "X", "abc", "#fff");
  ASSERT_FALSE(weak.ok());
  EXPECT_EQ(weak.error().text, "pw_too_short");
}

TEST_F(Profiles, FailedCreateRemovesOnlyTheFilesItMade) {
  ASSERT_NO_FATAL_FAILURE(write_list({meta(1, true)}));
  fs::create_directories(dir_ / "profiles.json.tmp");  // the list cannot be written
  auto key = profiles_create(state_, "Ben", kProfilePw, "#00ff00");
  ASSERT_FALSE(key.ok());
  // The error text is the operating system's message for writing to a directory.
  EXPECT_EQ(key.error().text, "Is a directory (os error 21)");
  // The database and recovery file made by this create are removed, and the list keeps only id 1.
  EXPECT_FALSE(fs::exists(dir_ / "finanz_p2.sqlite"));
  EXPECT_FALSE(fs::exists(recovery_path_for(dir_ / "finanz_p2.sqlite")));
  EXPECT_EQ(ids(load_profiles(dir_.path()).profiles), std::vector<uint32_t>{1});

  // A database file that was there before the call is never removed.
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(dir_ / "finanz_p2.sqlite", kProfilePw, 4));
  ASSERT_FALSE(profiles_create(state_, "Ben", kProfilePw, "#00ff00").ok());
  // Its four transactions under the same password are still there after the failed create.
  EXPECT_EQ(tx_count(dir_ / "finanz_p2.sqlite", kProfilePw), 4);
}

// What a create killed half-way leaves: its database under the killed call's password, marked as
// the create's own, with its other files. The next create clears it and takes the same place.
TEST_F(Profiles, AKilledCreateIsClearedAndTheNextOneTakesItsPlace) {
  // The .creating marker claims finanz_p2.sqlite as a create's own file, so its database under the
  // killed call's password may be replaced.
  ASSERT_NO_FATAL_FAILURE(write_list({meta(1, true)}));
  const fs::path second = dir_ / "finanz_p2.sqlite";
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(second, "killed11", 0));
  for (const char* leftover : {"finanz_p2.sqlite.creating", "finanz_p2.recovery", "finanz_p2.recovery.staged",
                               "finanz_p2.sqlite.tmp", "finanz_p2.sqlite-journal"}) {
    write_file(dir_ / leftover, "left by the killed create");
  }
  auto key = profiles_create(state_, "Ben", kProfilePw, "#00ff00");
  ASSERT_TRUE(key.ok()) << key.error().text;
  EXPECT_EQ(ids(load_profiles(dir_.path()).profiles), (std::vector<uint32_t>{1, 2}));
  // No transactions under the new password shows the database was built afresh, not kept.
  EXPECT_EQ(tx_count(second, kProfilePw), 0);
  auto stored = recovery_read(second, *key);
  EXPECT_TRUE(stored.ok() && *stored == kProfilePw);
  // The recovery file is not checked for absence because the create writes its own at that path,
  // as the read above shows.
  for (const char* gone : {"finanz_p2.sqlite.creating", "finanz_p2.sqlite.tmp", "finanz_p2.sqlite-journal"}) {
    EXPECT_FALSE(fs::exists(dir_ / gone)) << gone;
  }
}

// A database file that no entry names and no create claims belongs to somebody: its id is passed
// over and the file is never touched.
TEST_F(Profiles, AnUnclaimedDatabaseFileKeepsItsIdTaken) {
  ASSERT_NO_FATAL_FAILURE(write_list({meta(1, true)}));
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(dir_ / "finanz_p2.sqlite", "fremd111", 4));
  auto key = profiles_create(state_, "Ben", kProfilePw, "#00ff00");
  ASSERT_TRUE(key.ok()) << key.error().text;
  // Id 2 is skipped because finanz_p2.sqlite exists unclaimed, so the new profile gets 3.
  EXPECT_EQ(ids(load_profiles(dir_.path()).profiles), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(tx_count(dir_ / "finanz_p2.sqlite", "fremd111"), 4);
  EXPECT_EQ(tx_count(dir_ / "finanz_p3.sqlite", kProfilePw), 0);

  // A marker beside a listed profile's file does not free that id. With 1 and 3 listed and 2 held
  // by the unclaimed file, no id is left.
  write_file(dir_ / "finanz_p3.sqlite.creating", "");
  EXPECT_EQ(profiles_create(state_, "Cleo", kProfilePw, "#0000ff").error().text, "max_profiles");
  EXPECT_EQ(tx_count(dir_ / "finanz_p3.sqlite", kProfilePw), 0) << "a listed profile's file is never cleared";
}

// A create killed after its entry was saved leaves its mark; the entry owns the file now.
TEST_F(Profiles, SwitchingToAListedProfileDropsALeftoverMark) {
  ASSERT_NO_FATAL_FAILURE(write_list({meta(1, true), meta(2)}));
  write_file(dir_ / "finanz_p2.sqlite.creating", "");
  // No database file exists for id 2, so the switch answers needs_setup. Because the profile is
  // listed it owns its path, and the marker is removed.
  EXPECT_EQ(*profile_switch(state_, 2), "needs_setup");
  EXPECT_FALSE(fs::exists(dir_ / "finanz_p2.sqlite.creating"));
}

TEST_F(Profiles, UpdateChangesOnlyTheGivenFieldsOfTheActiveProfile) {
  ProfileMeta second = meta(2);
  second.image = "pic";
  ASSERT_NO_FATAL_FAILURE(write_list({meta(1, true), second}));
  // Id 7 is not the active profile, which is the first one here; the refusal comes even though no
  // entry 7 exists.
  auto not_own = profiles_update(state_, 7, std::string("N"), std::nullopt, std::nullopt);
  ASSERT_FALSE(not_own.ok());
  EXPECT_EQ(not_own.error().text, "can_only_edit_own");  // tested before the entry is looked up

  activate(2);
  // Fields passed as nullopt keep their stored values.
  auto renamed = profiles_update(state_, 2, std::string("Neu"), std::nullopt, std::nullopt);
  ASSERT_TRUE(renamed.ok()) << renamed.error().text;
  EXPECT_EQ(renamed->name, "Neu");
  EXPECT_EQ(renamed->color, "#000000");
  EXPECT_EQ(renamed->image, "pic");
  // An empty image string clears the image rather than storing an empty one.
  auto cleared = profiles_update(state_, 2, std::nullopt, std::string("#123456"), std::string());
  ASSERT_TRUE(cleared.ok());
  EXPECT_FALSE(cleared->image.has_value());
  auto list = load_profiles(dir_.path()).profiles;
  // The saved list holds the updated entry, and the owner entry is unchanged.
  EXPECT_EQ(list[1], *cleared);
  EXPECT_EQ(list[0], meta(1, true));
}

// Profile 2 is given a database, a recovery file and its own backup folder, and is made active and
// open in the slot.
TEST_F(Profiles, DeleteRemovesTheActiveProfileAndReturnsToTheFirst) {
  ASSERT_NO_FATAL_FAILURE(write_list({meta(1, true), meta(2)}));
  fs::path p2 = dir_ / "finanz_p2.sqlite";
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(p2, kProfilePw));
  write_file(recovery_path_for(p2), "r");
  write_file(backups_dir(db_path()) / "Morvane-backup-first-manual.sqlite", "b1");
  write_file(backups_dir(p2) / "Morvane-backup-second-manual.sqlite", "b2");
  activate(2);
  open_slot(p2);

  // A wrong password refuses the delete and leaves the open connection in place.
  auto wrong = profiles_delete(state_, 2, "wrong77");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().text, "wrong_password");
  EXPECT_FALSE(slot_is_empty());

  auto deleted = profiles_delete(state_, 2, kProfilePw);
  ASSERT_TRUE(deleted.ok()) << deleted.error().text;
  EXPECT_FALSE(fs::exists(p2));
  EXPECT_FALSE(fs::exists(recovery_path_for(p2)));
  // Profile 2's backups live in a folder named after its database, and only that folder is
  // removed; the first profile's backup remains.
  EXPECT_FALSE(fs::exists(backups() / "finanz_p2"));
  EXPECT_TRUE(fs::exists(backups() / "Morvane-backup-first-manual.sqlite"));
  EXPECT_EQ(ids(load_profiles(dir_.path()).profiles), std::vector<uint32_t>{1});
  // After the delete the first database is active again and the slot is empty.
  EXPECT_EQ(*active_db_path(state_), db_path());
  EXPECT_TRUE(slot_is_empty());
}

struct RefusedDelete {
  const char* name;
  uint32_t id;
  uint32_t active;
  const char* error;
};
// Id 3 is not listed, id 1 is the owner, and id 2 is not the active profile 1, so each case fails
// on a different check.
const RefusedDelete kRefusedDeletes[] = {{"unknown_id", 3, 1, "profile_not_found"},
                                         {"owner", 1, 1, "cannot_delete_owner"},
                                         {"not_the_active_one", 2, 1, "can_only_delete_own"}};
void PrintTo(const RefusedDelete& c, std::ostream* os) { *os << c.name; }
class DeleteRefuses : public Profiles, public testing::WithParamInterface<RefusedDelete> {};
// Each refusal leaves the second database and both entries in place.
TEST_P(DeleteRefuses, AndChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(write_list({meta(1, true), meta(2)}));
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(dir_ / "finanz_p2.sqlite", kProfilePw));
  activate(GetParam().active);
  auto deleted = profiles_delete(state_, GetParam().id, kProfilePw);
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error().text, GetParam().error);
  EXPECT_TRUE(fs::exists(dir_ / "finanz_p2.sqlite"));
  EXPECT_EQ(load_profiles(dir_.path()).profiles.size(), 2u);
}
INSTANTIATE_TEST_SUITE_P(All, DeleteRefuses, testing::ValuesIn(kRefusedDeletes),
                         [](const auto& info) { return std::string(info.param.name); });

// The first database exists and is open in the slot, with a recovery key pending.
TEST_F(Profiles, SwitchLocksAndMovesTheActivePath) {
  ASSERT_NO_FATAL_FAILURE(write_list({meta(1, true), meta(2)}));
  write_file(db_path(), "");
  open_slot(db_path());
  **state_.pending_recovery.lock() = PendingRecovery{db_path(), "KEEP", ""};

  // An unknown id fails before anything is closed, so the slot keeps its connection.
  auto missing = profile_switch(state_, 3);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text, "profile_not_found");
  EXPECT_FALSE(slot_is_empty());

  // Switching to a profile with no database file empties the slot, moves the active path and
  // answers needs_setup without creating the file.
  EXPECT_EQ(*profile_switch(state_, 2), "needs_setup");
  EXPECT_TRUE(slot_is_empty());
  EXPECT_EQ(*active_db_path(state_), dir_ / "finanz_p2.sqlite");
  EXPECT_FALSE(fs::exists(dir_ / "finanz_p2.sqlite"));
  // Back at the first profile, whose file exists, the answer is locked.
  EXPECT_EQ(*profile_switch(state_, 1), "locked");
  // The switches leave the pending recovery key untouched.
  EXPECT_EQ((**state_.pending_recovery.lock())->key, "KEEP");
}

// With the path lock poisoned, each command fails with the same text, data_dir included.
TEST_F(Profiles, EveryCommandFailsOnAPoisonedPathLock) {
  state_.db_path.poison();
  const std::string poisoned = kPoisonedLockText;
  EXPECT_EQ(data_dir(state_).error().text, poisoned);
  EXPECT_EQ(profiles_list(state_).error().text, poisoned);
  EXPECT_EQ(profiles_create(state_, "N", kProfilePw, "#fff").error().text, poisoned);
  EXPECT_EQ(profiles_update(state_, 1, std::nullopt, std::nullopt, std::nullopt).error().text, poisoned);
  EXPECT_EQ(profiles_delete(state_, 2, kProfilePw).error().text, poisoned);
  EXPECT_EQ(profile_switch(state_, 1).error().text, poisoned);
}

}  // namespace
}  // namespace morvane::store
