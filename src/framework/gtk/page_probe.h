// page_probe.h: what the test and benchmark probe asks of the start page once it has loaded
// (GtkHostOptions). Does nothing when no probe option is set.
#pragma once

#include <webkit2/webkit2.h>

#include "framework/app.h"
#include "framework/gtk/gtk_host.h"

namespace morvane::framework::gtk {

void run_page_probe(WebKitWebView* view, const GtkHostOptions& options, App& app);

}  // namespace morvane::framework::gtk
