// page_probe.h: what the test and benchmark probe asks of the start page once it has loaded
// (GtkHostOptions). Does nothing when no probe option is set.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "framework/app.h"
#include "framework/gtk/gtk_host.h"

namespace morvane::framework::gtk {

void run_page_probe(WebKitWebView* view, const GtkHostOptions& options, App& app);

// For a probe script that asked for a picture of the page (GtkHostOptions::probe_window_control):
// writes the visible page to `png_path`, then calls window.__morvaneProbeSnapshotDone(ok) in it.
void take_probe_snapshot(WebKitWebView* view, const std::string& png_path);

}  // namespace morvane::framework::gtk
