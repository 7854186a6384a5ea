// Time from starting the desktop program to the start page's first paint, in a real WebKitGTK
// under Xvfb: the probe build reports once two animation frames have passed after the page has
// loaded, and exits. Wall time is measured from fork to that report.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "framework/gtk/xvfb_display.h"
#include "support/temp_dir.h"

namespace {

using morvane::gtk_test::XvfbDisplay;

// Starts the probe and returns the seconds until its first-paint line, or a negative value.
double time_to_first_paint(const std::string& display, const morvane::testing_support::TempDir& tmp, double* page_ms) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // No session bus and no accessibility bus: nothing the probe starts may outlive it.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::setenv("GTK_A11Y", "none", 1);
    ::setenv("XDG_DATA_HOME", (tmp / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (tmp / "run").c_str(), 1);
    ::execl(MORVANE_GTK_PROBE, "morvane_gtk_probe", "--first-paint", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[512];
  double seconds = -1;
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
    size_t at = text.find("morvane-first-paint ");
    if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      *page_ms = std::atof(text.c_str() + at + 20);
      break;
    }
  }
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  return seconds;
}

void BM_StartToFirstPaint(benchmark::State& state) {
  auto xvfb = XvfbDisplay::find_xvfb();
  if (!xvfb) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  XvfbDisplay display(*xvfb);
  morvane::testing_support::TempDir tmp;
  ::mkdir((tmp / "run").c_str(), 0700);
  double page_ms_total = 0;
  for (auto _ : state) {
    double page_ms = 0;
    double seconds = time_to_first_paint(display.display(), tmp, &page_ms);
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

}  // namespace

BENCHMARK_MAIN();
