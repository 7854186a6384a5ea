// The webview queries: the one webview "main", which fills the window "main".
#include "framework/facilities/facilities.h"
#include "framework/gtk/gtk_facilities.h"

namespace morvane::framework::gtk {
namespace {

using nlohmann::json;
// Each command's name is this prefix followed by the query name, so the size query is reached as
// "plugin:webview|webview_size".
constexpr char kPrefix[] = "plugin:webview|";

}  // namespace

void register_webview_facility(FacilityTable& table, App&, MainWindow& main) {
  // Turns a query on the webview into a command: it reads the optional "label" argument and falls
  // back to the main window's label, checks that a webview exists, and passes the widget's scale
  // factor so the query can answer in physical pixels.
  auto view_query = [&main](std::function<json(WebKitWebView*, int scale)> query) {
    return answered_now([&main, query](const Invocation& inv) -> Result<Reply> {
      auto label = optional_string(inv, args_of(inv), "label");
      if (!label.ok()) return label.error();
      const std::string wanted = label->value_or(main.label());
      WebKitWebView* view = main.web_view();
      // Only one webview exists, so any other label fails: "other" gives "webview `other` not
      // found", as does "main" before the window has a webview.
      if (wanted != main.label() || !view) return CommandError{"webview `" + wanted + "` not found"};
      return Reply::value(query(view, gtk_widget_get_scale_factor(GTK_WIDGET(view))));
    });
  };
  table.add(std::string(kPrefix) + "get_all_webviews", answered_now([&main](const Invocation&) -> Result<Reply> {
              // A one-element list, because the only webview fills the window and shares its
              // label.
              return Reply::value(json::array({{{"label", main.label()}, {"windowLabel", main.label()}}}));
            }));
  table.add(std::string(kPrefix) + "webview_position", view_query([](WebKitWebView* view, int scale) {
              GtkAllocation box;
              // The allocation is in logical pixels; multiplied by the scale, x 10 at scale 2 is
              // reported as 20.
              gtk_widget_get_allocation(GTK_WIDGET(view), &box);
              return json{{"x", box.x * scale}, {"y", box.y * scale}};
            }));
  table.add(std::string(kPrefix) + "webview_size", view_query([](WebKitWebView* view, int scale) {
              GtkAllocation box;
              gtk_widget_get_allocation(GTK_WIDGET(view), &box);
              return json{{"height", box.height * scale}, {"width", box.width * scale}};
            }));
  table.add(std::string(kPrefix) + "internal_toggle_devtools",
            answered_now([&main](const Invocation&) -> Result<Reply> {
              WebKitWebView* view = main.web_view();
              WebKitSettings* settings = view ? webkit_web_view_get_settings(view) : nullptr;
              // Developers' builds only (see main_window.cpp).
              if (!settings || !webkit_settings_get_enable_developer_extras(settings)) {
                return CommandError{"the developer tools are not part of this build"};
              }
              WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
              // The inspector counts as open when it is attached or has a webview of its own, and
              // then it is closed; otherwise it is shown.
              webkit_web_inspector_is_attached(inspector) || webkit_web_inspector_get_web_view(inspector)
                  ? webkit_web_inspector_close(inspector)
                  : webkit_web_inspector_show(inspector);
              // Either way the reply is null.
              return Reply::value(nullptr);
            }));
}

}  // namespace morvane::framework::gtk
