/*
 * Parses the command line, checks for a display when the desktop host is chosen, assembles the
 * builder and the generated context, builds the application and runs it on the chosen host. Usage
 * and display problems print one line on stderr and return exit code 2; a failed build ends the
 * process at once with 101. Both host paths can leave through std::_Exit, which skips destructors
 * and static teardown, so standard output is flushed by hand first.
 */
#include "lib/run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "config/app_context.h"
#include "framework/console_host.h"
#include "lib/context_thread.h"
#include "shell/dispatcher.h"
#include "shell/setup_hook.h"
#include "shell/window_events.h"
#ifdef MORVANE_HAVE_GTK
#include "framework/gtk/gtk_host.h"
#endif

namespace morvane::lib {
namespace {

constexpr const char* kPlugins[] = {"dialog", "fs", "notification", "updater", "autostart"};

// std::_Exit neither flushes stdio buffers nor runs atexit handlers, hence the explicit flush; 101
// keeps a failed build apart from the usage code 2.
[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "morvane: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

framework::AppContext generated_context() { return config::generate_app_context(); }

int run_host(HostKind host, framework::App& app) {
  if (host == HostKind::kConsole) {
    framework::console::ConsoleHost console(app, std::cout);
    int code = console.run(0);
    std::cout.flush();
    // Tasks still running after an exit request are abandoned with the process, as a window
    // application's would be; waiting for them could hang the exit.
    if (!app.workers().wait_idle_for(std::chrono::milliseconds(0))) std::_Exit(code);
    // Reached only when every worker is already idle, so returning here lets the usual teardown
    // run.
    return code;
  }
#ifdef MORVANE_HAVE_GTK
  // The window host always leaves through std::_Exit after this flush, so nothing after it runs.
  int code = framework::gtk::run_gtk_host(app);
  std::cout.flush();
  std::_Exit(code);
#else
  (void)app;
  std::cerr << "morvane: this build has no desktop window; start it with --console" << std::endl;
  return 2;
#endif
}

}  // namespace

// Arguments after the program name are checked left to right. A repeated --console is accepted,
// and the first other argument fails with the usage text: for example, morvane --gui gives
// "unknown argument `--gui`".
Result<HostKind> parse_args(int argc, char** argv) {
  HostKind host = HostKind::kDesktop;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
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
  builder.setup(shell::setup_hook);
  builder.on_window_event(shell::on_window_event);
  builder.invoke_handler(shell::invoke_handler_shim);
  return builder;
}

framework::AppContext make_context() { return generate_context_on_thread(generated_context); }

std::optional<std::string> missing_display_text() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  // A variable that is set but empty counts as unset.
  if (set("DISPLAY") || set("WAYLAND_DISPLAY")) return std::nullopt;
  return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start with --console for the "
         "JSON-lines console instead";
}

int run(HostKind host) {
  if (host == HostKind::kDesktop) {
    if (auto missing = missing_display_text()) {
      std::cerr << "morvane: " << *missing << std::endl;
      return 2;
    }
  }
  framework::AppBuilder builder = make_builder();
  framework::AppContext context = make_context();
  // The builder takes the context by move, and any error text from build goes to fatal.
  auto app = builder.build(std::move(context));
  if (!app.ok()) fatal("error while running the application: " + app.error().text);
  return run_host(host, **app);
}

int main_entry(int argc, char** argv) {
  auto host = parse_args(argc, argv);
  if (!host.ok()) {
    std::cerr << "morvane: " << host.error().text << std::endl;
    return 2;
  }
  return run(*host);
}

}  // namespace morvane::lib
