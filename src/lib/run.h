// run.h: start-up. Assembles the application (plugins, setup hook, window-event listener, command
// handler), builds the generated context on its own thread, builds the application from both and
// hands the main thread to the chosen host until the application exits.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "framework/app.h"

namespace morvane::lib {

enum class HostKind { kDesktop, kConsole };

// "--console" selects the JSON-lines console; no argument the desktop window.
Result<HostKind> parse_args(int argc, char** argv);

// The builder with the five plugins in order, setup_hook, on_window_event and invoke_handler.
framework::AppBuilder make_builder();

// The generated context, built on the 8 MiB context thread.
framework::AppContext make_context();

// The desktop host needs a display; nothing when there is one, else the line that says so.
std::optional<std::string> missing_display_text();

// Runs the application on the main thread; returns only the process's exit code.
int run(HostKind host);

// The process entry: arguments, then run.
int main_entry(int argc, char** argv);

}  // namespace morvane::lib
