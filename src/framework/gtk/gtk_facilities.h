// gtk_facilities.h: the facilities that need the display: native dialogs, and the queries of the
// window and its webview. Their commands run on the main thread, where the host delivers them.
#pragma once

#include "framework/app.h"
#include "framework/gtk/main_window.h"

namespace morvane::framework::gtk {

// Registers dialog (when the builder named the plugin), window and webview for `window`.
void register_gtk_facilities(App& app, MainWindow& window);

void register_dialog_facility(FacilityTable& table, App& app, MainWindow& window);
void register_window_facility(FacilityTable& table, App& app, MainWindow& window);
void register_webview_facility(FacilityTable& table, App& app, MainWindow& window);

}  // namespace morvane::framework::gtk
