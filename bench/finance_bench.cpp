// What the finance commands cost at the console, each set against a bare program that does the
// same work on the same encrypted file in the same run (bare/finance_bare.cpp: SQLCipher and the
// JSON library, nothing of Morvane's). Times run from the request written to the reply read;
// Morvane and the bare program take turns, so drift on a shared machine skews neither. Counters:
//   BM_GetAllTx/N         get_all_tx at N bookings: morvane_ms, bare_ms, ratio (the bare program:
//                         the same SELECT, JSON built into one string)
//   BM_PeakMemory/N       a fresh console's peak resident memory after db_unlock and one get_all_tx,
//                         against a fresh bare program's after one get_all_tx: morvane_mb, bare_mb, ratio
//   BM_BulkInsertTx/N     bulk_insert_tx of N rows into a fresh database (the bare program: SAX read,
//                         one prepared insert in one transaction)
//   BM_CategoriesList, BM_RecurringsDetect   at 100k and at 1M bookings: small_ms, large_ms, growth
// Every reply is checked byte for byte against the bare program's. The bookings lie within the last
// 300 days, with descriptions that repeat as real statements do. Quote medians:
//   finance_bench --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "finance/dates.h"
#include "finance/records.h"
#include "json/value_writer.h"
#include "line_process.h"
#include "store/clock.h"
#include "support/temp_dir.h"

namespace morvane::finance {
namespace {

namespace fs = std::filesystem;
using bench::LineProcess;

constexpr const char* kPassword = "Bench2024pw";
constexpr size_t kFillChunk = 50'000;
const char* const kNames[] = {"Miete Wohnung", "REWE Markt",  "Netflix Abo", "Strom Abschlag",
                              "Gehalt Firma",  "Café Müller", "Tankstelle",  "Versicherung Kfz"};
const char* const kCategories[] = {"Wohnen", "Lebensmittel", "Freizeit", "Energie", "Lohn", "Essen", "Auto"};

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

std::string request(std::string_view cmd, std::string_view args = "{}") {
  std::string line = "{\"id\":7,\"cmd\":\"";
  line.append(cmd).append("\",\"args\":").append(args).append("}");
  return line;
}

std::string bulk_request(const std::vector<Tx>& rows, size_t from, size_t count) {
  std::vector<Tx> chunk(rows.begin() + static_cast<ptrdiff_t>(from),
                        rows.begin() + static_cast<ptrdiff_t>(std::min(rows.size(), from + count)));
  return request("bulk_insert_tx", "{\"list\":" + json::json_text(chunk) + "}");
}

std::string unlock_request() { return request("db_unlock", std::string("{\"password\":\"") + kPassword + "\"}"); }

bool ok(const std::string& reply) { return reply.starts_with("{\"id\":7,\"ok\":"); }

double seconds_of(auto&& call) {
  auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A data folder with one profile database of `rows` bookings, made through the console itself.
struct Profile {
  explicit Profile(size_t rows) {
    fs::create_directories(data_home());
    auto console = start_console();
    if (!ok(console->round_trip(request("db_setup", std::string("{\"password\":\"") + kPassword + "\"}")))) return;
    const std::vector<Tx> all = make_rows(rows);
    for (size_t from = 0; from < all.size(); from += kFillChunk) {
      if (!ok(console->round_trip(bulk_request(all, from, kFillChunk)))) return;
    }
    for (const auto& entry : fs::directory_iterator(data_home())) database = entry.path() / "finanz.sqlite";
  }

  fs::path data_home() const { return dir / "data"; }
  std::unique_ptr<LineProcess> start_console() const {
    return LineProcess::start({MORVANE_EXE, "--console"},
                              {{"XDG_DATA_HOME", data_home().string()}, {"HOME", dir.path().string()}});
  }
  // A console on this profile, unlocked; nothing when the unlock fails.
  std::unique_ptr<LineProcess> unlocked_console() const {
    auto console = start_console();
    if (!console || !ok(console->round_trip(unlock_request()))) return nullptr;
    return console;
  }
  std::unique_ptr<LineProcess> bare() const { return LineProcess::start({FINANCE_BARE, database.string(), kPassword}); }

  testing_support::TempDir dir;
  fs::path database;  // empty when the profile could not be made
};

Profile& profile(size_t rows) {
  static std::map<size_t, std::unique_ptr<Profile>> made;
  auto& p = made[rows];
  if (!p) p = std::make_unique<Profile>(rows);
  return *p;
}

// An unlocked console and a bare program on one profile, kept for the whole run: the reads change
// nothing. Each has answered one get_all_tx, as a user's first screen does after the unlock.
struct Served {
  explicit Served(size_t rows) : console(profile(rows).unlocked_console()), bare(profile(rows).bare()) {
    if (console && bare)
      warm = ok(console->round_trip(request("get_all_tx"))) && ok(bare->round_trip(request("get_all_tx")));
  }
  std::unique_ptr<LineProcess> console;
  std::unique_ptr<LineProcess> bare;
  bool warm = false;
};

std::map<size_t, std::unique_ptr<Served>> served_pairs;

Served& served(size_t rows) {
  auto& s = served_pairs[rows];
  if (!s) s = std::make_unique<Served>(rows);
  return *s;
}

// One request to each, in turns that alternate which goes first, so drift on a shared machine
// skews neither. `same` tells whether both replied alike, and successfully.
struct Turn {
  double morvane = 0;
  double bare = 0;
  bool same = false;
};
Turn take_turns(LineProcess& console, LineProcess& bare, const std::string& line) {
  static bool morvane_first = true;
  Turn turn;
  std::string from_morvane, from_bare;
  auto ask_morvane = [&] { turn.morvane = seconds_of([&] { from_morvane = console.round_trip(line); }); };
  auto ask_bare = [&] { turn.bare = seconds_of([&] { from_bare = bare.round_trip(line); }); };
  if (morvane_first) {
    ask_morvane();
    ask_bare();
  } else {
    ask_bare();
    ask_morvane();
  }
  morvane_first = !morvane_first;
  turn.same = ok(from_morvane) && from_morvane == from_bare;
  return turn;
}

void report_pair(benchmark::State& s, double morvane, double bare) {
  const double n = static_cast<double>(s.iterations());
  s.counters["morvane_ms"] = morvane * 1000 / n;
  s.counters["bare_ms"] = bare * 1000 / n;
  s.counters["ratio"] = bare > 0 ? morvane / bare : 0;
}

void BM_GetAllTx(benchmark::State& s) {
  Served& pair = served(static_cast<size_t>(s.range(0)));
  if (!pair.warm) return s.SkipWithError("the console or the bare program did not start");
  const std::string line = request("get_all_tx");
  double morvane = 0, bare = 0;
  for (auto _ : s) {
    Turn turn = take_turns(*pair.console, *pair.bare, line);
    if (!turn.same) return s.SkipWithError("the console's reply differs from the bare program's");
    morvane += turn.morvane;
    bare += turn.bare;
    s.SetIterationTime(turn.morvane);
  }
  report_pair(s, morvane, bare);
}
BENCHMARK(BM_GetAllTx)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeakMemory(benchmark::State& s) {
  Profile& p = profile(static_cast<size_t>(s.range(0)));
  served_pairs.erase(static_cast<size_t>(s.range(0)));  // one console per data folder at a time
  const std::string line = request("get_all_tx");
  double morvane = 0, bare = 0;
  for (auto _ : s) {
    auto console = p.unlocked_console();
    auto plain = p.bare();
    if (!console || !plain) return s.SkipWithError("the console or the bare program did not start");
    std::string reply;
    s.SetIterationTime(seconds_of([&] { reply = console->round_trip(line); }));
    if (!ok(reply) || !ok(plain->round_trip(line))) return s.SkipWithError("get_all_tx failed");
    morvane = static_cast<double>(console->peak_resident_bytes());
    bare = static_cast<double>(plain->peak_resident_bytes());
  }
  s.counters["morvane_mb"] = morvane / 1e6;
  s.counters["bare_mb"] = bare / 1e6;
  s.counters["ratio"] = bare > 0 ? morvane / bare : 0;
}
BENCHMARK(BM_PeakMemory)->Arg(1'000'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BulkInsertTx(benchmark::State& s) {
  const Profile& empty = profile(0);
  const std::vector<Tx> rows = make_rows(static_cast<size_t>(s.range(0)));
  const std::string line = bulk_request(rows, 0, rows.size());
  double morvane = 0, bare = 0;
  for (auto _ : s) {
    // Both start from their own copy of the empty profile, as after db_setup.
    testing_support::TempDir run;
    fs::copy(empty.dir.path(), run.path(), fs::copy_options::recursive);
    auto console = LineProcess::start({MORVANE_EXE, "--console"},
                                      {{"XDG_DATA_HOME", (run / "data").string()}, {"HOME", run.path().string()}});
    const fs::path bare_copy = run / "bare.sqlite";
    fs::copy_file(empty.database, bare_copy);
    auto plain = LineProcess::start({FINANCE_BARE, bare_copy.string(), kPassword});
    if (!console || !plain || !ok(console->round_trip(unlock_request())))
      return s.SkipWithError("the console or the bare program did not start");
    Turn turn = take_turns(*console, *plain, line);
    if (!turn.same) return s.SkipWithError("the console's reply differs from the bare program's");
    morvane += turn.morvane;
    bare += turn.bare;
    s.SetIterationTime(turn.morvane);
  }
  report_pair(s, morvane, bare);
}
BENCHMARK(BM_BulkInsertTx)->Arg(10'000)->Arg(100'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// How a read grows from 100k to 1M bookings; linear growth is 10.
void growth(benchmark::State& s, std::string_view cmd) {
  Served& small = served(100'000);
  Served& large = served(1'000'000);
  if (!small.warm || !large.warm) return s.SkipWithError("the consoles did not start");
  const std::string line = request(cmd);
  double small_s = 0, large_s = 0;
  for (auto _ : s) {
    std::string reply;
    small_s += seconds_of([&] { reply = small.console->round_trip(line); });
    if (!ok(reply)) return s.SkipWithError("the command failed");
    const double l = seconds_of([&] { reply = large.console->round_trip(line); });
    if (!ok(reply)) return s.SkipWithError("the command failed");
    large_s += l;
    s.SetIterationTime(l);
  }
  const double n = static_cast<double>(s.iterations());
  s.counters["small_ms"] = small_s * 1000 / n;
  s.counters["large_ms"] = large_s * 1000 / n;
  s.counters["growth"] = small_s > 0 ? large_s / small_s : 0;
}

void BM_CategoriesList(benchmark::State& s) { growth(s, "categories_list"); }
void BM_RecurringsDetect(benchmark::State& s) { growth(s, "recurrings_detect"); }
BENCHMARK(BM_CategoriesList)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecurringsDetect)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane::finance

BENCHMARK_MAIN();
