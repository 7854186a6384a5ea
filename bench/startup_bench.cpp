// Time from starting the desktop program to the start page's first paint, in a real WebKitGTK
// under Xvfb: the probe build reports once two animation frames have passed after the page has
// loaded, and exits. Wall time is measured from fork to that report. And the time from pressing
// "Entsperren" on the lock screen to the dashboard's first paint, on the page's own clock.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "probe_run.h"
#include "support/temp_dir.h"

namespace {

// Starts the probe with `script` (none: only the first paint) and returns the seconds until the
// line starting with `marker`, whose number is put into `*page_ms`; a negative value on failure.
double run_probe(const std::string& display, const morvane::testing_support::TempDir& tmp, const char* script,
                 const std::string& marker, double* page_ms) {
  std::string line;
  double seconds = morvane::bench::run_probe(display, tmp, {script, marker}, &line);
  *page_ms = std::atof(line.c_str());
  return seconds;
}

void BM_StartToFirstPaint(benchmark::State& state) {
  auto display = morvane::bench::start_display(state);
  if (!display) return;
  morvane::testing_support::TempDir tmp;
  morvane::bench::prepare_probe_folder(tmp);
  double page_ms_total = 0;
  for (auto _ : state) {
    double page_ms = 0;
    double seconds = run_probe(display->display(), tmp, nullptr, "morvane-first-paint ", &page_ms);
    if (seconds < 0) {
      state.SkipWithError("the probe reported no first paint");
      return;
    }
    state.SetIterationTime(seconds);
    page_ms_total += page_ms;
  }
  state.counters["page_clock_ms"] = benchmark::Counter(page_ms_total, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Each iteration is a fresh data folder: the script sets the database up through the screens,
// locks it, then unlocks it and reports the milliseconds until the dashboard has painted. The
// unlock includes the key derivation of the encrypted database.
void BM_UnlockToDashboard(benchmark::State& state) {
  auto display = morvane::bench::start_display(state);
  if (!display) return;
  for (auto _ : state) {
    morvane::testing_support::TempDir tmp;
    auto script = morvane::bench::prepare_probe_folder(tmp, morvane::bench::page_script("unlock_to_dashboard.js"));
    if (!script) {
      state.SkipWithError("cannot write the page script");
      return;
    }
    double page_ms = 0;
    if (run_probe(display->display(), tmp, script->c_str(), "morvane-probe ", &page_ms) < 0 || page_ms <= 0) {
      state.SkipWithError("the page reported no unlock time");
      return;
    }
    state.SetIterationTime(page_ms / 1000);
  }
}
BENCHMARK(BM_UnlockToDashboard)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
