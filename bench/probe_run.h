// probe_run.h: starts the probe build of the desktop program under Xvfb for one benchmark
// iteration and reads what the page reports. Only for bench/.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/gtk/xvfb_display.h"
#include "support/temp_dir.h"

namespace morvane::bench {

struct ProbeRun {
  const char* script = nullptr;  // --script FILE; none: only the first paint
  std::string marker = "morvane-probe ";
};

// A private X display for the benchmark; nothing, and the benchmark skipped, when Xvfb is not
// installed.
std::unique_ptr<morvane::gtk_test::XvfbDisplay> start_display(benchmark::State& state);

// Makes the probe's runtime folder below `tmp` and, unless `script` is empty, writes it there as
// "script.js". Returns that file's path ("" without a script), or nothing when it cannot be written.
std::optional<std::string> prepare_probe_folder(const morvane::testing_support::TempDir& tmp,
                                                const std::string& script = "");

// Runs the probe in a data folder below `tmp` and returns the seconds from fork until the line
// starting with `marker`; that line's rest goes to `*line`. A negative value on failure.
double run_probe(const std::string& display, const morvane::testing_support::TempDir& tmp, const ProbeRun& run,
                 std::string* line);

// The page script `name` of bench/scripts with the shared helpers (page_helpers.js) before it.
std::string page_script(const std::string& name);

// Reads a whole text file; empty when it cannot be read.
std::string read_text(const std::string& path);

// Writes `text` to `path`; false on failure.
bool write_text(const std::string& path, const std::string& text);

}  // namespace morvane::bench
