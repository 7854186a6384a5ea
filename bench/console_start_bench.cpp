// A `db_status` round trip from exec: `morvane --console` started, asked for the status of an
// existing (locked) database and ended by the end of its input, against the bare program that
// reads the same request, opens the same file with the same engine and answers the same line
// (bare/db_status_main.cpp). The two run in turn, pair by pair; the counters give the median of
// each and the median of the pairs' ratios.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

constexpr char kStatusRequest[] = "{\"id\":1,\"cmd\":\"db_status\"}\n";

// Runs `program --console` (the bare program ignores the argument) with `input` on its standard
// input and XDG_DATA_HOME in `data`; returns the seconds from fork to its exit, and what it wrote.
double round_trip(const char* program, const std::string& data, const std::string& input, std::string* output) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return -1;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::execl(program, program, "--console", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  bool written = ::write(in[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  ::close(in[1]);
  output->clear();
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) output->append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_DbStatusFromExec(benchmark::State& state) {
  morvane::testing_support::TempDir tmp;
  const std::string data = (tmp / "data").string();
  std::string reply;
  // The database is made by the program itself; from then on both find it locked.
  round_trip(MORVANE_EXE, data, "{\"id\":1,\"cmd\":\"db_setup\",\"args\":{\"password\":\"Sommer2024\"}}\n", &reply);
  for (const char* program : {MORVANE_EXE, MORVANE_BARE_DB_STATUS}) {
    if (round_trip(program, data, kStatusRequest, &reply) < 0 || reply != "{\"id\":1,\"ok\":\"locked\"}\n") {
      state.SkipWithError((std::string(program) + " answered " + reply).c_str());
      return;
    }
  }
  std::vector<double> console, bare, ratios;
  for (auto _ : state) {
    double a = round_trip(MORVANE_EXE, data, kStatusRequest, &reply);
    double b = round_trip(MORVANE_BARE_DB_STATUS, data, kStatusRequest, &reply);
    if (a < 0 || b < 0) {
      state.SkipWithError("a round trip failed");
      return;
    }
    state.SetIterationTime(a);
    console.push_back(a);
    bare.push_back(b);
    ratios.push_back(a / b);
  }
  state.counters["console_median_ms"] = median(console) * 1000;
  state.counters["bare_median_ms"] = median(bare) * 1000;
  state.counters["ratio_median"] = median(ratios);
}
BENCHMARK(BM_DbStatusFromExec)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
