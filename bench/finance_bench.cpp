// What the finance commands cost on an encrypted profile database (the SQLCipher defaults).
//
// BM_BulkInsertTx inserts 10,000 rows through bulk_insert_tx; BM_BarePreparedInsert inserts the
// same rows with one prepared statement in one transaction on the same connection: their time
// ratio is what the body adds (checks, the copies it replies with, the log path lock). The reads
// are measured at 10k, 100k and 1M transactions dated within the detection window: get_all_tx
// including the JSON text of its reply, categories_list, and recurrings_detect.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "finance/bulk_insert.h"
#include "finance/categories.h"
#include "finance/dates.h"
#include "finance/recurrings.h"
#include "finance/transactions.h"
#include "json/value_writer.h"
#include "store/cipher.h"
#include "store/clock.h"
#include "store/db_state.h"
#include "store/schema.h"
#include "support/temp_dir.h"

namespace morvane::finance {
namespace {

constexpr const char* kPw = "bench1pw";
const char* const kNames[] = {"Miete Wohnung", "REWE Markt",  "Netflix Abo", "Strom Abschlag",
                              "Gehalt Firma",  "Café Müller", "Tankstelle",  "Versicherung Kfz"};
const char* const kCategories[] = {"Wohnen", "Lebensmittel", "Freizeit", "Energie", "Lohn", "Essen", "Auto"};

// Rows spread over the last 300 days, with descriptions that repeat as real statements do.
std::vector<Tx> make_rows(size_t n) {
  std::string today = utc_date(store::clock_now());
  std::vector<Tx> rows;
  rows.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    Tx tx;
    tx.date = add_days_to_date(today, -static_cast<int32_t>(i * 300 / n));
    tx.desc = std::string(kNames[i % 8]) + " " + std::to_string(i % 997);
    tx.category = kCategories[i % 7];
    tx.amount = 1 + static_cast<double>(i % 5000) / 10;
    tx.type = i % 8 == 4 ? "in" : "out";
    tx.account_id = 1;
    rows.push_back(std::move(tx));
  }
  return rows;
}

// An encrypted database in a DbState's slot; filled with `rows` transactions when asked.
struct BenchDb {
  explicit BenchDb(size_t rows) : state(dir.path() / "finanz.sqlite") {
    auto conn = store::open_keyed(dir.path() / "finanz.sqlite", SecretString(std::string(kPw)));
    (void)store::run_schema_batch(*conn);
    (void)store::ensure_default_account(*conn, store::DefaultAccount::kInsertAlways);
    *state.conn.lock().value() = std::move(*conn);
    if (rows > 0) (void)bulk_insert_tx(state, make_rows(rows));
  }
  store::Connection& conn() { return **state.conn.lock().value(); }
  testing_support::TempDir dir;
  store::DbState state;
};

BenchDb& filled(size_t rows) {
  static std::map<size_t, std::unique_ptr<BenchDb>> dbs;
  auto& db = dbs[rows];
  if (!db) db = std::make_unique<BenchDb>(rows);
  return *db;
}

constexpr size_t kInsertRows = 10'000;

void BM_BulkInsertTx(benchmark::State& s) {
  BenchDb db(0);
  const std::vector<Tx> rows = make_rows(kInsertRows);
  for (auto _ : s) {
    auto stored = bulk_insert_tx(db.state, rows);
    benchmark::DoNotOptimize(stored);
    s.PauseTiming();
    (void)db.conn().execute("DELETE FROM tx");
    s.ResumeTiming();
  }
  s.SetItemsProcessed(s.iterations() * kInsertRows);
}
BENCHMARK(BM_BulkInsertTx)->Unit(benchmark::kMillisecond);

void BM_BarePreparedInsert(benchmark::State& s) {
  BenchDb db(0);
  const std::vector<Tx> rows = make_rows(kInsertRows);
  for (auto _ : s) {
    store::Connection& conn = db.conn();
    (void)conn.execute_batch("BEGIN DEFERRED");
    auto insert = conn.prepare("INSERT INTO tx (date,desc,category,amount,type,account_id) VALUES (?1,?2,?3,?4,?5,?6)");
    for (const Tx& tx : rows) {
      const store::SqlValue params[] = {tx.date, tx.desc, tx.category, tx.amount, tx.type, tx.account_id};
      (void)insert->execute(params);
    }
    (void)conn.execute_batch("COMMIT");
    s.PauseTiming();
    (void)conn.execute("DELETE FROM tx");
    s.ResumeTiming();
  }
  s.SetItemsProcessed(s.iterations() * kInsertRows);
}
BENCHMARK(BM_BarePreparedInsert)->Unit(benchmark::kMillisecond);

void BM_GetAllTx(benchmark::State& s) {
  BenchDb& db = filled(static_cast<size_t>(s.range(0)));
  for (auto _ : s) {
    auto txs = get_all_tx(db.conn());
    std::string reply = json::json_text(*txs);
    benchmark::DoNotOptimize(reply);
  }
  s.SetItemsProcessed(s.iterations() * s.range(0));
}

void BM_CategoriesList(benchmark::State& s) {
  BenchDb& db = filled(static_cast<size_t>(s.range(0)));
  for (auto _ : s) benchmark::DoNotOptimize(categories_list(db.conn()));
  s.SetItemsProcessed(s.iterations() * s.range(0));
}

void BM_RecurringsDetect(benchmark::State& s) {
  BenchDb& db = filled(static_cast<size_t>(s.range(0)));
  for (auto _ : s) benchmark::DoNotOptimize(recurrings_detect(db.conn()));
  s.SetItemsProcessed(s.iterations() * s.range(0));
}

BENCHMARK(BM_GetAllTx)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategoriesList)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecurringsDetect)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane::finance

BENCHMARK_MAIN();
