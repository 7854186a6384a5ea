// run.h: start-up. Assembles the application (plugins, setup hook, window-event listener, command
// handler), builds the generated context on its own thread, builds the application from both and
// hands the main thread to the chosen host until the application exits.
//
// Two executables share this: `morvane` carries no GUI libraries, so the console starts quickly,
// and hands a desktop start over (exec, same arguments) to `morvane-desktop` beside it, which
// carries the GTK host.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "framework/app.h"
#include "startup/single_instance.h"

namespace morvane::startup {

enum class HostKind { kDesktop, kConsole };

// Runs the desktop window for `app` and returns the exit code. `show_requests`, when there is one,
// is the socket through which later starts ask for the window (single_instance.h): the host
// watches it and takes the requests on its main thread.
using DesktopHost = std::function<int(framework::App& app, ShowRequests* show_requests)>;

// "--console" selects the JSON-lines console; no argument the desktop window.
Result<HostKind> parse_args(int argc, char** argv);

// The builder with the five plugins in order, setup_hook, on_window_event and invoke_handler.
framework::AppBuilder make_builder();

// The generated context, built on the 8 MiB context thread.
framework::AppContext make_context();

// The desktop host needs a display; nothing when there is one, else the line that says so.
std::optional<std::string> missing_display_text();

// The process entry: arguments, the data folder's lock, then the host. Without `desktop` a
// desktop start is handed to the executable "morvane-desktop" beside this one. A start that finds
// the folder locked by a running Morvane says so on stderr and ends with kAlreadyRunningExitCode;
// a desktop start first asks the running one to show its window and ends with 0 once it has.
int main_entry(int argc, char** argv, const DesktopHost& desktop);

}  // namespace morvane::startup
