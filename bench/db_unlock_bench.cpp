// What db_unlock costs beyond the key derivation it cannot avoid. On a database of 50,000
// transactions it is set against the bare open + key + probe on the same file; the counter
// "ratio" is unlock time over key-and-probe time. The day's automatic backup is taken before
// the loop (as on every unlock but the first of a day); BM_DbUnlockWithDailyBackup pays for it
// on every iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "store/backups.h"
#include "store/cipher.h"
#include "store/db.h"
#include "store/db_state.h"
#include "store/lifecycle.h"
#include "store/schema.h"
#include "support/temp_dir.h"

namespace morvane::store {
namespace {

namespace fs = std::filesystem;
constexpr const char* kPw = "bench1pw";
constexpr int kRows = 50'000;

// One database for the whole run, made once: the set-up costs far more than what is measured.
struct BenchDb {
  BenchDb() {
    auto conn = Connection::open(path());
    (void)key_connection(*conn, kPw);
    (void)run_schema_batch(*conn);
    (void)conn->execute_batch("BEGIN");
    auto insert =
        conn->prepare("INSERT INTO tx (date, desc, category, amount, type, account_id) VALUES (?1, ?2, ?3, ?4, ?5, 1)");
    for (int i = 0; i < kRows; ++i) {
      std::string date = "2024-" + std::to_string(1 + i % 12) + "-" + std::to_string(1 + i % 28);
      std::string desc = "Kartenzahlung Supermarkt Filiale " + std::to_string(i);
      (void)insert->execute({date, desc, i % 3 ? "Lebensmittel" : "Miete", 12.5 + i % 100, i % 5 ? "out" : "in"});
    }
    (void)conn->execute_batch("COMMIT");
    ensure_default_account(*conn, DefaultAccount::kInsertAlways);
  }
  fs::path path() const { return dir / "finanz.sqlite"; }
  testing_support::TempDir dir;
};

BenchDb& bench_db() {
  static BenchDb db;
  return db;
}

double key_and_probe_seconds(const fs::path& path) {
  auto start = std::chrono::steady_clock::now();
  auto conn = Connection::open(path);
  if (!conn.ok() || !key_connection(*conn, kPw).ok() || !conn->execute_batch(kProbeSql).ok()) std::abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double unlock_seconds(DbState& state) {
  auto start = std::chrono::steady_clock::now();
  if (!db_unlock(state, kPw).ok()) std::abort();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  (void)db_lock(state);
  return seconds;
}

void BM_KeyAndProbe(benchmark::State& st) {
  fs::path path = bench_db().path();
  for (auto _ : st) st.SetIterationTime(key_and_probe_seconds(path));
}
BENCHMARK(BM_KeyAndProbe)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DbUnlock(benchmark::State& st) {
  DbState state(bench_db().path());
  (void)unlock_seconds(state);  // takes the day's automatic backup
  for (auto _ : st) st.SetIterationTime(unlock_seconds(state));
}
BENCHMARK(BM_DbUnlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DbUnlockWithDailyBackup(benchmark::State& st) {
  DbState state(bench_db().path());
  for (auto _ : st) {
    fs::remove_all(backups_dir(bench_db().path()));
    st.SetIterationTime(unlock_seconds(state));
  }
}
BENCHMARK(BM_DbUnlockWithDailyBackup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Both on the same file, interleaved, so that the ratio is not skewed by drift between runs.
void BM_UnlockOverKeyAndProbe(benchmark::State& st) {
  DbState state(bench_db().path());
  (void)unlock_seconds(state);
  double unlock = 0, probe = 0;
  for (auto _ : st) {
    double u = unlock_seconds(state);
    double p = key_and_probe_seconds(bench_db().path());
    unlock += u;
    probe += p;
    st.SetIterationTime(u);
  }
  st.counters["ratio"] = unlock / probe;
  st.counters["key_probe_ms"] = 1000 * probe / static_cast<double>(st.iterations());
  std::error_code ec;
  st.counters["file_MB"] = static_cast<double>(fs::file_size(bench_db().path(), ec)) / 1e6;
}
BENCHMARK(BM_UnlockOverKeyAndProbe)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace morvane::store

BENCHMARK_MAIN();
