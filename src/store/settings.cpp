/*
 * Reads and writes one text value per key in app_settings over a connection the caller already
 * holds, each with a single statement that binds the key as ?1.
 */
#include "store/settings.h"

namespace morvane::store {

Result<std::optional<std::string>> get_setting(Connection& conn, std::string key) {
  auto value = conn.query_optional<std::string>("SELECT value FROM app_settings WHERE key = ?1", {key},
                                                [](Row& r) { return r.text(0); });
  if (!value.ok()) return std::optional<std::string>();
  return std::move(*value);
}

Result<void> set_setting(Connection& conn, std::string key, std::string value) {
  // key is the table's primary key, so writing a key that exists removes its old row and inserts
  // the new pair.
  auto written = conn.execute("INSERT OR REPLACE INTO app_settings (key, value) VALUES (?1, ?2)", {key, value});
  if (!written.ok()) return written.error();
  return success();
}

}  // namespace morvane::store
