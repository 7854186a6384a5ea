#include "store/cipher.h"

#include <sodium.h>
#include <unistd.h>

#include <algorithm>

namespace morvane::store {
namespace {

// Runs "PRAGMA <name> = '<password>';" and wipes the statement, which held the password.
Result<void> run_password_pragma(Connection& conn, std::string_view name, std::string_view password) {
  if (password.find('\0') != std::string_view::npos) return CommandError{kPasswordNulText};
  std::string statement = "PRAGMA ";
  statement += name;
  statement += " = '";
  statement += quote_sql_literal(password);
  statement += "';";
  auto result = conn.execute_batch(statement);
  sodium_memzero(statement.data(), statement.size());
  return result;
}

Result<int64_t> count(Connection& conn, std::string_view sql) {
  return conn.query_row<int64_t>(sql, {}, [](Row& r) { return r.i64(0); });
}

}  // namespace

std::string quote_sql_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  return out;
}

Result<void> key_connection(Connection& conn, std::string_view password) {
  return run_password_pragma(conn, "key", password);
}

Result<Connection> open_keyed(const std::filesystem::path& path, const SecretString& password, OpenMode mode) {
  auto conn = Connection::open(path, mode);
  if (!conn.ok()) return conn.error();
  if (auto keyed = key_connection(*conn, password.view()); !keyed.ok()) return keyed.error();
  if (auto probe = conn->execute_batch(kProbeSql); !probe.ok()) {
    return CommandError{probe.error().text, ErrorKind::kWrongKey};
  }
  // The page cache holds the whole file with room to grow, so that no page is decrypted twice in a
  // session however large the database: never less than kCacheKiB, at most a quarter of memory.
  auto bytes = conn->query_row<int64_t>("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size;", {},
                                        [](Row& r) { return r.i64(0); });
  if (!bytes.ok()) return bytes.error();
  const int64_t memory_kib = static_cast<int64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / 4 / 1024;
  const int64_t cache_kib = std::max<int64_t>(kCacheKiB, std::min(*bytes / 1024 / 4 * 5, memory_kib));
  if (auto cache = conn->execute_batch("PRAGMA cache_size = -" + std::to_string(cache_kib) + ";"); !cache.ok()) {
    return cache.error();
  }
  return conn;
}

bool reads_without_key(const std::filesystem::path& path) {
  auto conn = Connection::open(path);
  return conn.ok() && conn->execute_batch(kProbeSql).ok();
}

Result<int64_t> count_tx(Connection& conn) { return count(conn, "SELECT COUNT(*) FROM tx"); }
Result<int64_t> count_accounts(Connection& conn) { return count(conn, "SELECT COUNT(*) FROM accounts"); }

}  // namespace morvane::store
