/*
 * Helpers for the probe benchmarks. start_display supplies an Xvfb display, or marks the benchmark
 * skipped when Xvfb is missing. prepare_probe_folder creates the runtime folder and an optional
 * script file. run_probe forks the probe with its data, runtime and display settings pointed below
 * the temporary folder. It then times the run until the marker line appears on the probe's stdout.
 */
#include "probe_run.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace morvane::bench {

std::unique_ptr<morvane::gtk_test::XvfbDisplay> start_display(benchmark::State& state) {
  auto xvfb = morvane::gtk_test::XvfbDisplay::find_xvfb();
  if (!xvfb) {
    state.SkipWithError("Xvfb is not installed");
    return nullptr;
  }
  return std::make_unique<morvane::gtk_test::XvfbDisplay>(*xvfb);
}

std::optional<std::string> prepare_probe_folder(const morvane::testing_support::TempDir& tmp,
                                                const std::string& script) {
  ::mkdir((tmp / "run").c_str(), 0700);
  // An empty string means no script, which keeps it apart from nullopt, the write failure.
  if (script.empty()) return "";
  std::string path = tmp / "script.js";
  if (!write_text(path, script)) return std::nullopt;
  return path;
}

double run_probe(const std::string& display, const morvane::testing_support::TempDir& tmp, const ProbeRun& run,
                 std::string* line) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  // The clock starts before fork, so process start-up is part of the measured time.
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
    std::vector<const char*> argv{"morvane_gtk_probe"};
    // A script runs through --script; without one the probe only reports its first paint.
    if (run.script) {
      argv.insert(argv.end(), {"--script", run.script});
    } else {
      argv.push_back("--first-paint");
    }
    argv.push_back(nullptr);
    ::execv(MORVANE_GTK_PROBE, const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  double seconds = -1;
  // Each read appends to `text` and the search starts again from the beginning, so a marker split
  // across two reads is still found. With marker "morvane-probe " and output "x\nmorvane-probe
  // 12.5\n", `*line` becomes "12.5".
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
    size_t at = text.find(run.marker);
    size_t end = at == std::string::npos ? std::string::npos : text.find('\n', at);
    if (end != std::string::npos) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      *line = text.substr(at + run.marker.size(), end - at - run.marker.size());
      break;
    }
  }
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  // Stays -1 when the output ended before a complete marker line arrived.
  return seconds;
}

std::string page_script(const std::string& name) {
  // The helpers come first, separated by a newline, so the named script can use them.
  return read_text(MORVANE_BENCH_SCRIPTS "/page_helpers.js") + "\n" + read_text(MORVANE_BENCH_SCRIPTS "/" + name);
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  // The stream state after the write reports both a failed open and a failed write.
  return static_cast<bool>(out);
}

}  // namespace morvane::bench
