// The front end's heavy paths in the real WebKitGTK window under Xvfb, on the page's own clock:
// OCR of one scanned A4 page at 300 dpi and the layout reading of a 20-page statement, each
// against the same library doing the same work alone in that webview (the ratio is the
// application's own share), the dashboard's repaint after a month change and the opening of
// Transactions to its first paint, each with 50,000 transactions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "probe_run.h"
#include "support/temp_dir.h"

namespace {

using morvane::bench::ProbeRun;
namespace fs = std::filesystem;

// The built chunk whose file name starts with `stem` ("pdf_render-"), as the page imports it.
std::string chunk(const std::string& stem) {
  for (const auto& entry : fs::directory_iterator(fs::path(MORVANE_UI_DIST) / "assets")) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(stem) && name.ends_with(".js")) return "/assets/" + name;
  }
  return "";
}

// The page script: the chunk names, the PDF fixtures of the end-to-end runs, the shared page
// helpers, then `script`.
std::string page_script(const std::string& script) {
  nlohmann::json chunks = {{"render", chunk("pdf_render-")}, {"ocr", chunk("ocr-")}};
  return "const CHUNKS = " + chunks.dump() + ";\n" + morvane::bench::read_text(MORVANE_E2E_PAGE "/pdf_fixtures.js") +
         "\n" + morvane::bench::page_script(script);
}

// One probe run per iteration; the page's JSON result is handed to `report`.
template <class Report>
void run_page(benchmark::State& state, const char* script, Report report) {
  auto display = morvane::bench::start_display(state);
  if (!display) return;
  for (auto _ : state) {
    morvane::testing_support::TempDir tmp;
    auto script_path = morvane::bench::prepare_probe_folder(tmp, page_script(script));
    if (!script_path) {
      state.SkipWithError("cannot write the page scripts");
      return;
    }
    std::string line;
    ProbeRun run{script_path->c_str()};
    if (morvane::bench::run_probe(display->display(), tmp, run, &line) < 0) {
      state.SkipWithError("the page reported nothing");
      return;
    }
    auto result = nlohmann::json::parse(line, nullptr, false);
    if (!result.is_object() || result.contains("error")) {
      state.SkipWithError(("the page failed: " + line.substr(0, 200)).c_str());
      return;
    }
    report(result);
  }
}

void BM_OcrA4Page300Dpi(benchmark::State& state) {
  double app = 0, lib = 0, start = 0;
  run_page(state, "ocr_page.js", [&](const nlohmann::json& r) {
    state.SetIterationTime(r.value("app_ms", 0.0) / 1000);
    app += r.value("app_ms", 0.0);
    lib += r.value("lib_ms", 0.0);
    start += r.value("start_ms", 0.0);
  });
  state.counters["library_alone_ms"] = benchmark::Counter(lib, benchmark::Counter::kAvgIterations);
  state.counters["engine_start_ms"] = benchmark::Counter(start, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = lib > 0 ? app / lib : 0;
}
BENCHMARK(BM_OcrA4Page300Dpi)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Layout20PagePdf(benchmark::State& state) {
  double app = 0, lib = 0;
  run_page(state, "layout_pdf.js", [&](const nlohmann::json& r) {
    state.SetIterationTime(r.value("app_ms", 0.0) / 1000);
    app += r.value("app_ms", 0.0);
    lib += r.value("lib_ms", 0.0);
  });
  state.counters["library_alone_ms"] = benchmark::Counter(lib, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = lib > 0 ? app / lib : 0;
}
BENCHMARK(BM_Layout20PagePdf)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DashboardMonthChange50k(benchmark::State& state) {
  double worst = 0;
  run_page(state, "dashboard_month.js", [&](const nlohmann::json& r) {
    state.SetIterationTime(r.value("median_ms", 0.0) / 1000);
    worst = std::max(worst, r.value("max_ms", 0.0));
  });
  state.counters["max_ms"] = worst;
}
BENCHMARK(BM_DashboardMonthChange50k)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TransactionsOpen50k(benchmark::State& state) {
  double worst = 0, rendered = 0;
  run_page(state, "transactions_open.js", [&](const nlohmann::json& r) {
    state.SetIterationTime(r.value("median_ms", 0.0) / 1000);
    worst = std::max(worst, r.value("max_ms", 0.0));
    rendered = r.value("rendered_rows", 0.0);
    if (r.value("stored", 0) != 50000) state.SkipWithError("not all 50,000 bookings were stored");
  });
  state.counters["max_ms"] = worst;
  state.counters["rows_in_page"] = rendered;
}
BENCHMARK(BM_TransactionsOpen50k)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
