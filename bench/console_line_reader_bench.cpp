// How the console's line reader grows with the input: one line of 1, 10 and 100 MB, and the same
// sizes cut into lines of 100 bytes, fed in the 64 KiB pieces the console reads. Time per byte
// should stay flat across the sizes (linear growth); the line limit is lifted so the longest line
// is assembled in full rather than refused.
#include <benchmark/benchmark.h>

#include <limits>
#include <string>

#include "framework/console_line_reader.h"

namespace morvane::framework::console {
namespace {

constexpr size_t kChunk = 64 * 1024;

std::string input_of(size_t bytes, size_t line_length) {
  std::string input(bytes, 'x');
  for (size_t at = line_length - 1; at < bytes; at += line_length) input[at] = '\n';
  input.back() = '\n';
  return input;
}

void read_lines(benchmark::State& state, size_t line_length) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * 1000 * 1000;
  const std::string input = input_of(bytes, line_length);
  size_t lines = 0;
  for (auto _ : state) {
    LineReader reader(std::numeric_limits<size_t>::max() - 1);
    auto count = [&lines](std::string_view text, bool) {
      benchmark::DoNotOptimize(text.data());
      ++lines;
      return true;
    };
    for (size_t at = 0; at < input.size(); at += kChunk) {
      reader.feed(std::string_view(input).substr(at, kChunk), count);
    }
    reader.finish(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_OneLongLine(benchmark::State& state) { read_lines(state, std::numeric_limits<size_t>::max()); }
void BM_ShortLines(benchmark::State& state) { read_lines(state, 100); }

BENCHMARK(BM_OneLongLine)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortLines)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane::framework::console

BENCHMARK_MAIN();
