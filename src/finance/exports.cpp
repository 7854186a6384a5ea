/*
 * Reads the tables in full and then writes each export file through `write_export_file`.
 * `exported_tx` is shared by both queries, so their column order must match it.
 */
#include "finance/exports.h"

#include "finance/csv_export.h"
#include "finance/export_file.h"
#include "finance/json_export.h"
#include "store/clock.h"

namespace morvane::finance {

namespace {

// date, desc, category, amount and type from column `first` on.
Tx exported_tx(store::Row& r, int first) {
  // Only these five fields are set. The id is set by the JSON query.
  Tx tx;
  tx.date = r.text(first);
  tx.desc = r.text(first + 1);
  tx.category = r.text(first + 2);
  tx.amount = r.f64(first + 3);
  tx.type = r.text(first + 4);
  return tx;
}

}  // namespace

Result<uint64_t> export_csv(store::Connection& conn, std::string path) {
  // The columns start at 0 in the order `exported_tx` reads them. The dates are sorted as text.
  auto rows = conn.query<Tx>("SELECT date, desc, category, amount, type FROM tx ORDER BY date DESC", {},
                             [](store::Row& r) { return exported_tx(r, 0); });
  if (!rows.ok()) return rows.error();
  // When the write fails, the error is returned and no count is reported.
  if (auto written = write_export_file(path, csv_export_text(*rows)); !written.ok()) return written.error();
  return static_cast<uint64_t>(rows->size());
}

Result<std::string> export_json(store::Connection& conn, std::string path) {
  JsonExport data;
  auto txs =
      conn.query<Tx>("SELECT id,date,desc,category,amount,type FROM tx ORDER BY date DESC", {}, [](store::Row& r) {
        // The id occupies column 0, so the exported fields start at column 1.
        Tx tx = exported_tx(r, 1);
        tx.id = r.i64(0);
        return tx;
      });
  if (!txs.ok()) return txs.error();
  data.transactions = std::move(*txs);
  auto goals =
      conn.query<Goal>("SELECT id,name,target,current,deadline,category,skip_months FROM goals", {}, [](store::Row& r) {
        Goal g;
        g.id = r.i64(0);
        g.name = r.text(1);
        g.target = r.f64(2);
        g.current = r.f64(3);
        g.deadline = r.text(4);
        // Category and skip months are read as optional, so a null stays distinct from empty text.
        g.category = r.opt_text(5);
        g.skip_months = r.opt_text(6);
        return g;
      });
  if (!goals.ok()) return goals.error();
  data.goals = std::move(*goals);
  auto categories = conn.query<ExportCategory>("SELECT name, budget_monthly FROM categories", {}, [](store::Row& r) {
    std::string name = r.text(0);
    return ExportCategory{std::move(name), r.opt_f64(1)};
  });
  if (!categories.ok()) return categories.error();
  data.categories = std::move(*categories);
  // The timestamp is taken after every read and before the write.
  data.exported_at = store::rfc3339_utc(store::clock_now());
  if (auto written = write_export_file(path, json_export_text(data)); !written.ok()) return written.error();
  return json_export_summary(data);
}

}  // namespace morvane::finance
