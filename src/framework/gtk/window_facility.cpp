// The window queries of the front end, for its one window "main". Sizes and positions are
// physical pixels (logical ones times the scale factor), as {width,height} and {x,y}.
#include "framework/facilities/facilities.h"
#include "framework/gtk/gtk_facilities.h"

namespace morvane::framework::gtk {
namespace {

using nlohmann::json;
// Each command's name is this prefix followed by the query name, as in "plugin:window|inner_size".
constexpr char kPrefix[] = "plugin:window|";

json point(int x, int y) { return {{"x", x}, {"y", y}}; }
json extent(int width, int height) { return {{"height", height}, {"width", width}}; }

// A monitor as JSON, or JSON null when there is none. It uses the monitor's own scale factor, not
// the window's. At scale 2, a 1920×1080 geometry at 0,0 is reported with size 3840×2160, and the
// work area is scaled the same way.
json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle area, work;
  gdk_monitor_get_geometry(monitor, &area);
  gdk_monitor_get_workarea(monitor, &work);
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model ? json(model) : json(nullptr)},
          {"position", point(area.x * scale, area.y * scale)},
          {"scaleFactor", scale},
          {"size", extent(area.width * scale, area.height * scale)},
          {"workArea",
           {{"position", point(work.x * scale, work.y * scale)},
            {"size", extent(work.width * scale, work.height * scale)}}}};
}

// A window that is not realized has no GdkWindow and so no state bits: the minimized, fullscreen
// and always-on-top queries then answer false rather than failing.
GdkWindowState state_of(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

// The window with the frame the window manager draws around it.
Result<GdkRectangle> frame_of(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // Without a GdkWindow there are no frame extents to read, so the outer queries fail until the
  // window is realized.
  if (!gdk) return CommandError{"the window is not shown"};
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  return frame;
}

bool prefers_dark() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean dark = FALSE;
  gchar* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme, nullptr);
  // A theme name also counts as dark by its suffix, so "Adwaita-dark" reads as dark even when the
  // prefer-dark setting is off.
  const bool dark_theme = theme && g_str_has_suffix(theme, "-dark");
  g_free(theme);
  return dark || dark_theme;
}

using Query = std::function<Result<json>(const Invocation&, GtkWindow*, int scale)>;

// Registers `command`, which answers for the window its `label` argument names ("main" when absent).
void add(FacilityTable& table, MainWindow& main, const char* command, Query query) {
  // The command checks the label in the same way as the webview queries. It fails with "not found"
  // for any label other than main's, or when the window is gone, and passes a failing query's
  // error through unchanged.
  table.add(std::string(kPrefix) + command, answered_now([&main, query](const Invocation& inv) -> Result<Reply> {
              auto label = optional_string(inv, args_of(inv), "label");
              if (!label.ok()) return label.error();
              const std::string wanted = label->value_or(main.label());
              GtkWindow* window = main.gtk_window();
              if (wanted != main.label() || !window) return CommandError{"window `" + wanted + "` not found"};
              // The window widget's scale factor is used for every size and point that the query
              // reports.
              auto value = query(inv, window, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
              if (!value.ok()) return value.error();
              return Reply::value(*value);
            }));
}

// Wraps a bool so that the one-line flag lambdas below return the Result<json> that Query expects.
Result<json> flag(bool value) { return json(value); }

}  // namespace

void register_window_facility(FacilityTable& table, App& app, MainWindow& main) {
  const WindowConfig& config = app.context().window;
  // The default display is read once here and captured by the monitor and cursor queries.
  GdkDisplay* display = gdk_display_get_default();

  add(table, main, "get_all_windows",
      [&main](const Invocation&, GtkWindow*, int) -> Result<json> { return json::array({main.label()}); });
  add(table, main, "title",
      [](const Invocation&, GtkWindow* w, int) -> Result<json> { return json(gtk_window_get_title(w) ?: ""); });
  add(table, main, "scale_factor",
      [](const Invocation&, GtkWindow*, int scale) -> Result<json> { return json(scale); });
  add(table, main, "theme",
      [](const Invocation&, GtkWindow*, int) -> Result<json> { return json(prefers_dark() ? "dark" : "light"); });
  add(table, main, "inner_size", [](const Invocation&, GtkWindow* w, int scale) -> Result<json> {
    int width = 0, height = 0;
    // The content size without the frame; an 800×600 window at scale 2 is reported as 1600×1200.
    gtk_window_get_size(w, &width, &height);
    return extent(width * scale, height * scale);
  });
  add(table, main, "outer_size", [](const Invocation&, GtkWindow* w, int scale) -> Result<json> {
    // The frame extents include the decorations the window manager draws, so this reports at least
    // the inner size.
    auto frame = frame_of(w);
    if (!frame.ok()) return frame.error();
    return extent(frame->width * scale, frame->height * scale);
  });
  add(table, main, "inner_position", [](const Invocation&, GtkWindow* w, int scale) -> Result<json> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
    if (!gdk) return CommandError{"the window is not shown"};
    int x = 0, y = 0;
    // The origin of the client area in root coordinates, excluding the frame, unlike
    // outer_position.
    gdk_window_get_origin(gdk, &x, &y);
    return point(x * scale, y * scale);
  });
  add(table, main, "outer_position", [](const Invocation&, GtkWindow* w, int scale) -> Result<json> {
    auto frame = frame_of(w);
    if (!frame.ok()) return frame.error();
    return point(frame->x * scale, frame->y * scale);
  });
  add(table, main, "available_monitors", [display](const Invocation&, GtkWindow*, int) -> Result<json> {
    json list = json::array();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    }
    return list;
  });
  add(table, main, "primary_monitor", [display](const Invocation&, GtkWindow*, int) -> Result<json> {
    // When the display names no primary monitor, the first monitor stands in. If there is none at
    // all, monitor_json receives null and answers null.
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    return monitor_json(primary ? primary : gdk_display_get_monitor(display, 0));
  });
  add(table, main, "current_monitor", [display](const Invocation&, GtkWindow* w, int) -> Result<json> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
    // An unrealized window has no monitor, and the reply is JSON null.
    return monitor_json(gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr);
  });
  add(table, main, "monitor_from_point", [display](const Invocation& inv, GtkWindow* w, int scale) -> Result<json> {
    auto x = optional_int(inv, args_of(inv), "x");
    auto y = optional_int(inv, args_of(inv), "y");
    if (!x.ok()) return x.error();
    if (!y.ok()) return y.error();
    // Both coordinates are required; when either is missing, the error names "x".
    if (!*x || !*y) return invalid_arg(inv, "x", "a point {x, y} is required");
    (void)w;
    return monitor_json(
        gdk_display_get_monitor_at_point(display, static_cast<int>(**x / scale), static_cast<int>(**y / scale)));
  });
  add(table, main, "cursor_position", [display](const Invocation&, GtkWindow*, int scale) -> Result<json> {
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return CommandError{"this system has no pointer"};
    int x = 0, y = 0;
    // The pointer position is in logical screen coordinates, so it is scaled like the other
    // points.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return point(x * scale, y * scale);
  });
  add(table, main, "is_focused", [](const Invocation&, GtkWindow* w, int) { return flag(gtk_window_is_active(w)); });
  add(table, main, "is_visible",
      [](const Invocation&, GtkWindow* w, int) { return flag(gtk_widget_get_visible(GTK_WIDGET(w))); });
  add(table, main, "is_enabled",
      [](const Invocation&, GtkWindow* w, int) { return flag(gtk_widget_is_sensitive(GTK_WIDGET(w))); });
  add(table, main, "is_decorated",
      [](const Invocation&, GtkWindow* w, int) { return flag(gtk_window_get_decorated(w)); });
  add(table, main, "is_closable",
      [](const Invocation&, GtkWindow* w, int) { return flag(gtk_window_get_deletable(w)); });
  add(table, main, "is_resizable",
      [](const Invocation&, GtkWindow* w, int) { return flag(gtk_window_get_resizable(w)); });
  add(table, main, "is_maximized",
      [](const Invocation&, GtkWindow* w, int) { return flag(gtk_window_is_maximized(w)); });
  add(table, main, "is_minimized",
      [](const Invocation&, GtkWindow* w, int) { return flag(state_of(w) & GDK_WINDOW_STATE_ICONIFIED); });
  add(table, main, "is_fullscreen",
      [](const Invocation&, GtkWindow* w, int) { return flag(state_of(w) & GDK_WINDOW_STATE_FULLSCREEN); });
  add(table, main, "is_always_on_top",
      [](const Invocation&, GtkWindow* w, int) { return flag(state_of(w) & GDK_WINDOW_STATE_ABOVE); });
  // GTK has no per-window switch for these two; the configuration decides them.
  add(table, main, "is_maximizable", [&config](const Invocation&, GtkWindow* w, int) {
    // The window counts as maximizable only when the configuration allows it and the window can be
    // resized.
    return flag(config.maximizable && gtk_window_get_resizable(w));
  });
  add(table, main, "is_minimizable",
      [&config](const Invocation&, GtkWindow*, int) { return flag(config.minimizable); });
  add(table, main, "internal_toggle_maximize", [&config](const Invocation&, GtkWindow* w, int) -> Result<json> {
    // When maximizing is not allowed, the toggle does nothing and still replies null instead of
    // failing.
    if (!config.maximizable || !gtk_window_get_resizable(w)) return json(nullptr);
    // Toggles by the window's current maximized state.
    gtk_window_is_maximized(w) ? gtk_window_unmaximize(w) : gtk_window_maximize(w);
    return json(nullptr);
  });
}

}  // namespace morvane::framework::gtk
