#include "store/password_change.h"

#include <sodium.h>

#include "store/password_rules.h"
#include "store/recovery.h"

namespace morvane::store {
namespace fs = std::filesystem;

namespace {

constexpr const char* kOldPasswordWrong = "Aktuelles Passwort ist falsch.";
constexpr const char* kNewTooShort = "Neues Passwort muss mindestens 6 Zeichen lang sein.";
constexpr const char* kNewNeedsLetterAndDigit =
    "Neues Passwort muss mindestens einen Buchstaben und eine Zahl enthalten.";

// Confirms the password against the file itself. Read-only: a confirmation must never create a
// database file where there is none.
Result<void> confirm_password(const fs::path& db_path, std::string_view password) {
  auto conn = Connection::open_read_only(db_path);
  if (!conn.ok()) return conn.error();
  if (auto keyed = key_connection(*conn, password); !keyed.ok()) return keyed.error();
  if (!conn->execute_batch(kProbeSql).ok()) return CommandError{kOldPasswordWrong};
  return success();
}

struct WipeStrings {
  std::string& a;
  std::string& b;
  ~WipeStrings() {
    sodium_memzero(a.data(), a.size());
    sodium_memzero(b.data(), b.size());
  }
};

}  // namespace

Result<void> rekey_connection(Connection& conn, std::string_view password) {
  if (password.find('\0') != std::string_view::npos) return CommandError{kPasswordNulText};
  std::string statement = "PRAGMA rekey = '" + quote_sql_literal(password) + "';";
  auto result = conn.execute_batch(statement);
  sodium_memzero(statement.data(), statement.size());
  return result;
}

Result<std::string> db_change_password(DbState& state, std::string old_password, std::string new_password) {
  WipeStrings wipe{old_password, new_password};
  fs::path db_path;
  {
    auto path = state.db_path.lock();
    if (!path.ok()) return path.error();
    db_path = **path;
    if (auto confirmed = confirm_password(db_path, old_password); !confirmed.ok()) return confirmed.error();
  }

  if (auto broken = first_broken_rule(new_password, LengthUnit::kCharacters)) {
    return CommandError{*broken == PasswordRule::kTooShort ? kNewTooShort : kNewNeedsLetterAndDigit};
  }

  auto conn = get_conn(state);
  if (!conn.ok()) return conn.error();
  if (auto rekeyed = rekey_connection(**conn, new_password); !rekeyed.ok()) return rekeyed.error();

  std::error_code ec;
  auto recovery_file = fs::status(recovery_path_for(db_path), ec);
  if (ec || !fs::exists(recovery_file)) return std::string();  // no recovery file: none is created

  auto key = recovery_key_generate();
  if (!key.ok()) return key.error();
  if (auto written = recovery_write(db_path, *key, new_password); !written.ok()) return written.error();
  return std::move(*key);
}

}  // namespace morvane::store
