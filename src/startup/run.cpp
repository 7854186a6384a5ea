/*
 * Implements the process start. Arguments are parsed first, then a desktop start is checked for a
 * display and, with no desktop host linked in, handed to the desktop executable by exec. Otherwise
 * the builder and the generated context are combined into the application, the data folder's
 * instance lock is taken, and the host runs on the main thread. A second start against a locked
 * folder ends early, and a desktop start first asks the running instance to show its window.
 */
#include "startup/run.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

#include "commands/dispatcher.h"
#include "config/app_context.h"
#include "framework/console_host.h"
#include "startup/context_thread.h"
#include "startup/setup_hook.h"
#include "startup/window_events.h"

namespace morvane::startup {
namespace {

constexpr const char* kPlugins[] = {"dialog", "fs", "notification", "updater", "autostart"};
constexpr const char* kDesktopProgram = "morvane-desktop";

// Uses the same exit code 101 as a failing context factory.
[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "morvane: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

// Wraps the generator as a plain function, so it can be passed as the std::function that
// generate_context_on_thread takes.
framework::AppContext generated_context() { return config::generate_app_context(); }

// Replaces this process with the desktop program; returns only when that fails.
int exec_desktop(char** argv) {
  std::error_code ec;
  // /proc/self/exe names this executable, so the desktop program is looked for in the same folder.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::filesystem::path desktop = self.parent_path() / kDesktopProgram;
  ::execv(desktop.c_str(), argv);
  std::cerr << "morvane: cannot start the desktop window " << desktop.string() << ": " << std::strerror(errno)
            << "; start with --console for the JSON-lines console instead" << std::endl;
  return 2;
}

int run_host(HostKind host, framework::App& app, const DesktopHost& desktop, ShowRequests* show_requests) {
  int code;
  if (host == HostKind::kConsole) {
    framework::console::ConsoleHost console(app, std::cout);
    code = console.run(0);
  } else {
    code = desktop(app, show_requests);
  }
  // The flush comes before a possible _Exit, which would lose buffered console output.
  std::cout.flush();
  // Tasks still running after an exit request are abandoned with the process, as a window
  // application's would be; waiting for them could hang the exit.
  if (host == HostKind::kDesktop || !app.workers().wait_idle_for(std::chrono::milliseconds(0))) std::_Exit(code);
  return code;
}

// A start that found the folder locked: the desktop asks the running program for its window.
int already_running(HostKind host, const std::filesystem::path& data_dir) {
  // Only a desktop start asks for the window; a console start, or a request that fails, reports
  // the lock and ends with kAlreadyRunningExitCode.
  if (host == HostKind::kDesktop && ask_running_to_show(data_dir)) {
    std::cerr << "morvane: " << kShownText << std::endl;
    return 0;
  }
  std::cerr << "morvane: " << already_running_text(data_dir) << std::endl;
  return kAlreadyRunningExitCode;
}

}  // namespace

Result<HostKind> parse_args(int argc, char** argv) {
  HostKind host = HostKind::kDesktop;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Repeating "--console" is accepted; any other argument, including an empty one, ends parsing
    // with the usage text.
    if (arg == "--console") {
      host = HostKind::kConsole;
    } else {
      return CommandError{"unknown argument `" + std::string(arg) + "`; usage: morvane [--console]"};
    }
  }
  return host;
}

framework::AppBuilder make_builder() {
  framework::AppBuilder builder;
  for (const char* plugin : kPlugins) builder.plugin(plugin);
  builder.setup(setup_hook);
  builder.on_window_event(on_window_event);
  builder.invoke_handler(commands::invoke_handler_shim);
  return builder;
}

framework::AppContext make_context() { return generate_context_on_thread(generated_context); }

std::optional<std::string> missing_display_text() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset.
    return v && *v;
  };
  if (set("DISPLAY") || set("WAYLAND_DISPLAY")) return std::nullopt;
  return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start with --console for the "
         "JSON-lines console instead";
}

int main_entry(int argc, char** argv, const DesktopHost& desktop) {
  auto host = parse_args(argc, argv);
  if (!host.ok()) {
    std::cerr << "morvane: " << host.error().text << std::endl;
    return 2;
  }
  if (*host == HostKind::kDesktop) {
    if (auto missing = missing_display_text()) {
      std::cerr << "morvane: " << *missing << std::endl;
      return 2;
    }
    // execv returns only on failure, and exec_desktop then returns 2.
    if (!desktop) return exec_desktop(argv);
  }
  framework::AppBuilder builder = make_builder();
  framework::AppContext context = make_context();
  auto app = builder.build(std::move(context));
  // A build failure ends the process with code 101.
  if (!app.ok()) fatal("error while running the application: " + app.error().text);

  // Held until the process ends. Without a data folder the setup hook stops the start.
  std::optional<InstanceLock> lock;
  std::optional<ShowRequests> show_requests;
  // Without a data folder, no lock is taken and the start continues; the setup hook is the one
  // that stops it.
  if (auto data_dir = (*app)->app_data_dir()) {
    auto acquired = InstanceLock::acquire(*data_dir);
    // A lock that cannot be taken only warns, and the start continues without single-instance
    // detection.
    if (!acquired.ok()) {
      std::cerr << "morvane: the data folder " << data_dir->string() << " cannot be locked (" << acquired.error().text
                << "); a second Morvane would not be noticed" << std::endl;
    } else if (!*acquired) {
      return already_running(*host, *data_dir);
    } else {
      lock = std::move(**acquired);
      if (*host == HostKind::kDesktop) {
        // A failure to listen is dropped silently; the desktop then runs with no show-request
        // socket, and the host gets nullptr.
        if (auto listening = ShowRequests::listen(*data_dir); listening.ok()) show_requests = std::move(*listening);
      }
    }
  }
  return run_host(*host, **app, desktop, show_requests ? &*show_requests : nullptr);
}

}  // namespace morvane::startup
