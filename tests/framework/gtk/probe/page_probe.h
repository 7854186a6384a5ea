// page_probe.h: what the test and benchmark probe asks of the page, through the desktop host's
// test seams (GtkHostOptions): scripts and handlers added when the webview is made, and the steps
// run once the start page has loaded. Does nothing for the options it is not given.
#pragma once

#include <string>

#include "framework/gtk/gtk_host.h"

namespace morvane::framework::gtk {

struct ProbeOptions {
  // After the start page has loaded: print "morvane-first-paint <ms>" once the page has painted
  // (milliseconds on the page's clock). The host exits with 0 once every probe step has run.
  bool report_first_paint = false;
  // After the start page has loaded: the body of an async JavaScript function run in the page.
  // Its report is printed as "morvane-probe <json>" and the host exits with 0: the JSON text the
  // page posts as "report:<json>" to the probe's handler (below), or else the function's result.
  // The report message does not depend on WebKit handing the result back, which it does only for
  // a value it can serialize and only while the page lives. On a failure the host prints
  // "morvane-probe-error <step>: <reason>" and exits with 1; the reason says what became of the
  // page when it loaded again or lost its web process, which ends the run at once.
  std::string probe_function_body;
  // After the first paint: the visible part of the page as a PNG file.
  std::string snapshot_path;
  // Runs at the start of every page of the local origin, before the page's own scripts.
  std::string probe_start_script;
  // Lets the probe script send the window a close request, as its close button would: by posting
  // "close" to window.webkit.messageHandlers.morvaneProbe; and take a picture of the visible page
  // by posting "snapshot:<png path>" there, answered by window.__morvaneProbeSnapshotDone(ok).
  // The same handler takes what a user does outside the page: "dialog:<answer>" queues the
  // answer to the next native dialog (dialog_answers.h), "dialogs" is answered by
  // window.__morvaneProbeDialogs(<every dialog seen>), "keys:<keys>" presses keys and "type:<text>"
  // types text through GTK (key_events.h), each answered by window.__morvaneProbeKeysSent(ok);
  // "resize:<width>x<height>" asks the window for that size, as a user dragging its edge would
  // (never below its minimum size); "report:<json>" is the run's report (see above), which ends it.
  bool probe_window_control = false;
  // Copies the page's console messages to stdout.
  bool page_console_to_stdout = false;
};

// The host options that carry out `probe`.
GtkHostOptions probe_host_options(const ProbeOptions& probe);

}  // namespace morvane::framework::gtk
