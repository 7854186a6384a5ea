/*
 * Registers the display facilities on the app's table: dialog only when the app has the "dialog"
 * plugin, window and webview always.
 */
#include "framework/gtk/gtk_facilities.h"

namespace morvane::framework::gtk {

void register_gtk_facilities(App& app, MainWindow& window) {
  if (app.has_plugin("dialog")) register_dialog_facility(app.facilities(), app, window);
  register_window_facility(app.facilities(), app, window);
  register_webview_facility(app.facilities(), app, window);
}

}  // namespace morvane::framework::gtk
