// gtk_host.h: the desktop host. A GTK 3 window with a WebKitGTK webview showing the embedded
// front end from the application's own origin (morvane://localhost/), the command channel as a
// script message handler, and the tray icon as an Ayatana AppIndicator. run_gtk_host() owns the
// main thread until the application exits and returns the exit code. A session bus that does not
// answer never holds the window back (session_bus_gate.h): the tray icon then appears once it does.
#pragma once

#include <functional>

#include "base/test_build.h"
#include "framework/app.h"

typedef struct _WebKitWebView WebKitWebView;

namespace morvane::framework::gtk {

struct GtkHostOptions {
  // A descriptor the main loop watches while it runs (-1: none): `on_watch_readable` runs on the
  // main thread whenever it can be read. Later starts of the program knock there for the window.
  int watch_fd = -1;
  std::function<void()> on_watch_readable;
#ifdef MORVANE_TEST_HOOKS
  // Seams for the probe program that tests and benchmarks start; the desktop program sets none.
  // `on_view_created` runs once the webview exists, before the start page loads (scripts, message
  // handlers and settings may be added to it there); `on_first_load` runs when the start page has
  // loaded for the first time. Both run on the main thread.
  std::function<void(WebKitWebView* view, App& app)> on_view_created;
  std::function<void(WebKitWebView* view, App& app)> on_first_load;
#endif
};

int run_gtk_host(App& app, const GtkHostOptions& options = {});

}  // namespace morvane::framework::gtk
