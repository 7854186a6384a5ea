// What db_unlock costs beyond the key derivation it cannot avoid, at 1,000, 50,000 and 500,000
// transactions. Each size is set against the bare open + key + probe on the same file, the two
// interleaved so drift between runs does not skew them; the counter "ratio" is unlock time over
// key-and-probe time. "rereads" is the pages the unlock read from the file (the connection's cache
// misses) over the file's page count: 1.0 means every page was decrypted once. The day's automatic
// backup is taken before the loop, as on every unlock but the first of a day.
//
// The second argument is the recovery key: 0, taken (the recovery file alone); 1, never taken (a
// staged key beside it, as a command that was ended before its key was seen leaves it, so that
// the first unlock leaves the key pending and every later one finds it still staged).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "store/cipher.h"
#include "store/db.h"
#include "store/db_state.h"
#include "store/lifecycle.h"
#include "store/recovery.h"
#include "store/recovery_staging.h"
#include "store/schema.h"
#include "support/temp_dir.h"

namespace morvane::store {
namespace {

namespace fs = std::filesystem;
constexpr const char* kPw = "bench1pw";

// One database per size for the whole run, made once: the set-up costs far more than what is measured.
struct BenchDb {
  BenchDb(int rows, bool key_never_taken) {
    auto conn = open_keyed(path(), kPw);
    (void)run_schema_batch(*conn);
    (void)conn->execute_batch("BEGIN");
    auto insert =
        conn->prepare("INSERT INTO tx (date, desc, category, amount, type, account_id) VALUES (?1, ?2, ?3, ?4, ?5, 1)");
    for (int i = 0; i < rows; ++i) {
      std::string date = "2024-" + std::to_string(1 + i % 12) + "-" + std::to_string(1 + i % 28);
      std::string desc = "Kartenzahlung Supermarkt Filiale " + std::to_string(i);
      const SqlValue values[] = {date, desc, i % 3 ? "Lebensmittel" : "Miete", 12.5 + i % 100, i % 5 ? "out" : "in"};
      (void)insert->execute(Params(values));
    }
    (void)conn->execute_batch("COMMIT");
    (void)ensure_default_account(*conn, DefaultAccount::kInsertAlways);
    (void)recovery_write(path(), SecretString(std::string("AAAA-BBBB-CCCC-DDDD")), kPw);
    if (key_never_taken) {
      if (!stage_recovery(path(), kPw).ok() || !adopt_staged_recovery(path()).ok()) std::abort();
    }
  }
  fs::path path() const { return dir / "finanz.sqlite"; }
  testing_support::TempDir dir;
};

BenchDb& bench_db(int rows, bool key_never_taken) {
  static std::map<std::pair<int, bool>, std::unique_ptr<BenchDb>> dbs;
  auto& db = dbs[{rows, key_never_taken}];
  if (!db) db = std::make_unique<BenchDb>(rows, key_never_taken);
  return *db;
}

double key_and_probe_seconds(const fs::path& path) {
  auto start = std::chrono::steady_clock::now();
  auto conn = Connection::open(path);
  if (!conn.ok() || !key_connection(*conn, kPw).ok() || !conn->execute_batch(kProbeSql).ok()) std::abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Unlock {
  double seconds = 0;
  int64_t pages_read = 0;
};

Unlock unlock(DbState& state) {
  auto start = std::chrono::steady_clock::now();
  if (!db_unlock(state, kPw).ok()) std::abort();
  Unlock out{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0};
  {
    auto conn = get_conn(state);
    int current = 0, high = 0;
    sqlite3_db_status((*conn)->raw(), SQLITE_DBSTATUS_CACHE_MISS, &current, &high, 0);
    out.pages_read = current;
  }
  (void)db_lock(state);
  return out;
}

void BM_UnlockOverKeyAndProbe(benchmark::State& st) {
  BenchDb& db = bench_db(static_cast<int>(st.range(0)), st.range(1) != 0);
  DbState state(db.path());
  (void)unlock(state);  // takes the day's automatic backup
  double unlock_total = 0, probe_total = 0, reads = 0;
  for (auto _ : st) {
    Unlock u = unlock(state);
    double p = key_and_probe_seconds(db.path());
    unlock_total += u.seconds;
    probe_total += p;
    reads += static_cast<double>(u.pages_read);
    st.SetIterationTime(u.seconds);
  }
  std::error_code ec;
  double pages = static_cast<double>(fs::file_size(db.path(), ec)) / 4096;
  double n = static_cast<double>(st.iterations());
  st.counters["ratio"] = unlock_total / probe_total;
  st.counters["key_probe_ms"] = 1000 * probe_total / n;
  st.counters["pages"] = pages;
  st.counters["rereads"] = reads / n / pages;
}
BENCHMARK(BM_UnlockOverKeyAndProbe)
    ->ArgNames({"tx", "key_never_taken"})
    ->ArgsProduct({{1'000, 50'000, 500'000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace morvane::store

BENCHMARK_MAIN();
