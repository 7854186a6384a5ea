#include "store/keyed_copy.h"

#include <sodium.h>

#include <string>
#include <utility>
#include <vector>

#include "base/file.h"
#include "base/utf8.h"
#include "store/backups_internal.h"
#include "store/cipher.h"
#include "store/log.h"

namespace morvane::store {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCopySchema = "keyed_copy";
constexpr const char* kMalformedText = "database disk image is malformed";

using RowCounts = std::vector<std::pair<std::string, int64_t>>;

// The table names come from the database's own schema, not from a caller: quoted as identifiers,
// they are the one piece of SQL built from text here besides the key.
std::string quoted_identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  return out + "\"";
}

// Every table of the main database with its number of rows, in name order.
Result<RowCounts> row_counts(Connection& conn) {
  auto names =
      conn.query<std::string>("SELECT name FROM main.sqlite_master WHERE type = 'table' AND rootpage > 0 ORDER BY name",
                              {}, [](Row& r) { return r.text(0); });
  if (!names.ok()) return names.error();
  RowCounts counts;
  for (std::string& name : *names) {
    auto n = conn.query_row<int64_t>("SELECT count(*) FROM main." + quoted_identifier(name), {},
                                     [](Row& r) { return r.i64(0); });
    if (!n.ok()) return n.error();
    counts.emplace_back(std::move(name), *n);
  }
  return counts;
}

// The export, attached to the source's connection under the new key and detached again whatever
// happens. The attach statement holds the password and is wiped once run.
Result<void> export_into(Connection& source, const fs::path& target, const SecretString& password) {
  if (password.view().find('\0') != std::string_view::npos) return CommandError{kPasswordNulText};
  if (!is_valid_utf8(target.native())) return CommandError{"path is not valid UTF-8 text", ErrorKind::kIo};
  std::string attach = "ATTACH DATABASE '" + quote_sql_literal(target.native()) + "' AS " + kCopySchema + " KEY '" +
                       quote_sql_literal(password.view()) + "';";
  auto attached = source.execute_batch(attach);
  sodium_memzero(attach.data(), attach.size());
  if (!attached.ok()) return attached.error();
  // One transaction: a single commit, and a single sync, for the whole copy.
  auto copied = source.execute_batch(std::string("BEGIN; SELECT sqlcipher_export('") + kCopySchema + "');");
  if (copied.ok()) {
    copied = finish_transaction(source);
  } else if (source.in_transaction()) {
    (void)source.execute_batch("ROLLBACK");
  }
  auto detached = source.execute_batch(std::string("DETACH DATABASE ") + kCopySchema + ";");
  if (!copied.ok()) return copied;
  return detached;
}

// The copy under its own key, read back whole and row for row like the source.
Result<Connection> check_copy(const fs::path& target, const SecretString& password, const RowCounts& expected) {
  auto copy = open_keyed(target, password);
  if (!copy.ok()) return copy.error();
  auto report = copy->query_row<std::string>("PRAGMA quick_check;", {}, [](Row& r) { return r.text(0); });
  if (!report.ok()) return report.error();
  if (*report != "ok") return CommandError{kMalformedText, ErrorKind::kWrongKey};
  auto counts = row_counts(*copy);
  if (!counts.ok()) return counts.error();
  if (*counts != expected) return CommandError{kMalformedText, ErrorKind::kWrongKey};
  return copy;
}

}  // namespace

Result<Connection> write_keyed_copy(Connection& source, const fs::path& target, const SecretString& password) {
  // A copy left by an earlier attempt would be attached as it is, with its own key and its
  // half-copied tables: start from nothing.
  remove_database_and_journal(target);
  auto expected = row_counts(source);
  if (!expected.ok()) return expected.error();
  auto copy = [&]() -> Result<Connection> {
    if (auto exported = export_into(source, target, password); !exported.ok()) return exported.error();
    return check_copy(target, password, *expected);
  }();
  if (!copy.ok()) remove_database_and_journal(target);
  return copy;
}

Result<void> replace_with_keyed_copy(Connection& source, const fs::path& db_path, const SecretString& password) {
  const fs::path building = new_database_path_for(db_path);
  {
    auto copy = write_keyed_copy(source, building, password);
    if (!copy.ok()) return copy.error();
  }
  if (auto renamed = rename_durably(building, db_path); !renamed.ok()) {
    remove_new_database(db_path);
    return renamed.error();
  }
  return success();
}

std::optional<Connection> open_replaced(const fs::path& db_path, const SecretString& password,
                                        std::string_view source) {
  auto conn = open_keyed(db_path, password);
  if (conn.ok()) return std::move(*conn);
  log_write(db_path, "ERROR", source, "The new password is in force; the database stays locked: " + conn.error().text);
  return std::nullopt;
}

}  // namespace morvane::store
