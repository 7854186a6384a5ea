/*
 * Stores named scenario configurations, running one statement per call and stamping creation time
 * from the store clock as RFC 3339 UTC text.
 */
#include "finance/scenarios.h"

#include "store/clock.h"

namespace morvane::finance {

Result<std::vector<Scenario>> scenarios_list(store::Connection& conn) {
  // The order comes from comparing the created_at texts, and the query binds no parameters.
  return conn.query<Scenario>("SELECT id,name,config,created_at FROM scenarios ORDER BY created_at DESC", {},
                              [](store::Row& r) {
                                return Scenario{r.i64(0), r.text(1), r.text(2), r.text(3)};
                              });
}

Result<Scenario> scenarios_save(store::Connection& conn, std::string name, std::string config) {
  std::string created_at = store::rfc3339_utc(store::clock_now());
  auto inserted =
      conn.execute("INSERT INTO scenarios (name,config,created_at) VALUES (?1,?2,?3)", {name, config, created_at});
  if (!inserted.ok()) return inserted.error();
  // The reply is built from the values just bound, with the new rowid; the row is not read back.
  return Scenario{conn.last_insert_rowid(), std::move(name), std::move(config), std::move(created_at)};
}

Result<void> scenarios_update(store::Connection& conn, int64_t id, std::string name, std::string config) {
  auto changed = conn.execute("UPDATE scenarios SET name=?1, config=?2 WHERE id=?3", {name, config, id});
  if (!changed.ok()) return changed.error();
  return success();
}

Result<void> scenarios_delete(store::Connection& conn, int64_t id) {
  // An id with no row still succeeds, with nothing changed.
  auto deleted = conn.execute("DELETE FROM scenarios WHERE id=?1", {id});
  if (!deleted.ok()) return deleted.error();
  return success();
}

}  // namespace morvane::finance
