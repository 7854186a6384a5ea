// gtk_host.h: the desktop host. A GTK 3 window with a WebKitGTK webview showing the embedded
// front end from the application's own origin (morvane://localhost/), the command channel as a
// script message handler, and the tray icon as an Ayatana AppIndicator. run_gtk_host() owns the
// main thread until the application exits and returns the exit code.
#pragma once

#include <string>

#include "framework/app.h"

namespace morvane::framework::gtk {

struct GtkHostOptions {
  // For the probe that tests and benchmarks start; the program itself sets none of these.
  // After the start page has loaded: print "morvane-first-paint <ms>" once the page has painted
  // (milliseconds on the page's clock). The host exits with 0 once every probe step has run.
  bool report_first_paint = false;
  // After the start page has loaded: the body of an async JavaScript function run in the page;
  // its result is printed as "morvane-probe <json>" and the host exits with 0 (1 on an error).
  std::string probe_function_body;
  // After the first paint: the visible part of the page as a PNG file.
  std::string snapshot_path;
  // Runs at the start of every page of the local origin, before the page's own scripts.
  std::string probe_start_script;
  // Lets the probe script send the window a close request, as its close button would: by posting
  // "close" to window.webkit.messageHandlers.morvaneProbe; and take pictures of the page by posting
  // "snapshot:<png path>" there (see take_probe_snapshot).
  bool probe_window_control = false;
  // Copies the page's console messages to stdout.
  bool page_console_to_stdout = false;
};

int run_gtk_host(App& app, const GtkHostOptions& options = {});

}  // namespace morvane::framework::gtk
