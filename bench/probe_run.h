// probe_run.h: starts the probe build of the desktop program under Xvfb for one benchmark
// iteration and reads what the page reports. Only for bench/.
#pragma once

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace morvane::bench {

struct ProbeRun {
  const char* script = nullptr;  // --script FILE; none: only the first paint
  std::string marker = "morvane-probe ";
};

// Runs the probe in a data folder below `tmp` and returns the seconds from fork until the line
// starting with `marker`; that line's rest goes to `*line`. A negative value on failure.
double run_probe(const std::string& display, const morvane::testing_support::TempDir& tmp, const ProbeRun& run,
                 std::string* line);

// Reads a whole text file; empty when it cannot be read.
std::string read_text(const std::string& path);

// Writes `text` to `path`; false on failure.
bool write_text(const std::string& path, const std::string& text);

}  // namespace morvane::bench
