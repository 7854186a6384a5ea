#include "store/password_change.h"

#include "store/backups_internal.h"
#include "store/cipher.h"
#include "store/keyed_copy.h"
#include "store/password_rules.h"
#include "store/recovery.h"
#include "store/recovery_staging.h"

namespace morvane::store {
namespace fs = std::filesystem;

namespace {

constexpr const char* kOldPasswordWrong = "Aktuelles Passwort ist falsch.";
constexpr const char* kNewTooShort = "Neues Passwort muss mindestens 6 Zeichen lang sein.";
constexpr const char* kNewNeedsLetterAndDigit =
    "Neues Passwort muss mindestens einen Buchstaben und eine Zahl enthalten.";

// Confirms the password against the file itself. Read-only: a confirmation must never create a
// database file where there is none.
Result<void> confirm_password(const fs::path& db_path, const SecretString& password) {
  auto conn = open_keyed(db_path, password, OpenMode::kReadOnly);
  if (!conn.ok()) return when_wrong_key(conn.error(), kOldPasswordWrong);
  return success();
}

}  // namespace

Result<SecretString> db_change_password(DbState& state, SecretString old_password, SecretString new_password) {
  fs::path db_path;
  {
    auto path = state.db_path.lock();
    if (!path.ok()) return path.error();
    db_path = **path;
    if (auto confirmed = confirm_password(db_path, old_password); !confirmed.ok()) return confirmed.error();
  }

  if (auto broken = first_broken_rule(new_password.view(), LengthUnit::kCharacters)) {
    return CommandError{*broken == PasswordRule::kTooShort ? kNewTooShort : kNewNeedsLetterAndDigit};
  }

  auto conn = get_conn(state);
  if (!conn.ok()) return conn.error();

  // A database without a recovery file gets none: only the password changes. Otherwise the new
  // key is staged before the change and put in place after it (recovery_staging.h). A recovery
  // file that cannot be examined is not taken for none: it would keep the old password, and the
  // key the user holds would no longer recover the database.
  auto recovery_file = exists_at(recovery_path_for(db_path), /*follow_links=*/true);
  if (!recovery_file.ok()) return recovery_file.error();
  std::optional<IssuedKey> issued;
  if (*recovery_file) {
    auto staged = stage_recovery(db_path, new_password);
    if (!staged.ok()) return staged.error();
    issued = std::move(*staged);
  }
  if (auto replaced = replace_with_keyed_copy(**conn, db_path, new_password); !replaced.ok()) {
    if (issued) drop_staged_recovery(db_path);
    return replaced.error();
  }
  // The slot's connection still reads the old file, which has no name any more.
  conn->replace(open_replaced(db_path, new_password, "db_change_password"));
  if (!issued) return SecretString();
  // A failure here leaves the staged file: the next unlock puts it in place and hands its key out.
  if (auto adopted = adopt_staged_recovery(db_path); !adopted.ok()) return adopted.error();
  hand_out_staged_recovery(db_path, issued->recovery_text);
  return std::move(issued->key);
}

}  // namespace morvane::store
