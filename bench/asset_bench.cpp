// The cost of one asset request: find_asset (decompression into a fresh buffer) and the whole
// request resolution, for the largest embedded file, the start page (with its policy header) and
// a path that falls back to the start page.
#include <benchmark/benchmark.h>

#include "config/app_context.h"
#include "framework/asset_request.h"

namespace {

using morvane::framework::AppContext;

struct Fixture {
  AppContext context = morvane::config::generate_app_context();
  std::string largest_key;
  size_t largest_size = 0;
  Fixture() {
    for (const auto& [key, stored] : context.assets->list_assets()) {
      auto bytes = context.assets->find_asset(key);
      if (bytes && bytes->size() > largest_size) {
        largest_size = bytes->size();
        largest_key = std::string(key);
      }
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_FindAssetLargest(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(f.context.assets->find_asset(f.largest_key));
  state.SetLabel(f.largest_key);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.largest_size));
}
BENCHMARK(BM_FindAssetLargest)->Unit(benchmark::kMillisecond);

void BM_ResolveLargest(benchmark::State& state) {
  auto& f = fixture();
  const std::string url = "morvane://localhost" + f.largest_key;
  for (auto _ : state) benchmark::DoNotOptimize(morvane::framework::resolve_asset_request(f.context, url));
  state.SetLabel(f.largest_key);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.largest_size));
}
BENCHMARK(BM_ResolveLargest)->Unit(benchmark::kMillisecond);

void BM_ResolveStartPage(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvane::framework::resolve_asset_request(f.context, "morvane://localhost/"));
  }
}
BENCHMARK(BM_ResolveStartPage)->Unit(benchmark::kMicrosecond);

void BM_ResolveFallbackToStartPage(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvane::framework::resolve_asset_request(f.context, "morvane://localhost/settings"));
  }
}
BENCHMARK(BM_ResolveFallbackToStartPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
