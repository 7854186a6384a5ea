#include "framework/gtk/tray_indicator.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "base/test_build.h"

namespace morvane::framework::gtk {
namespace {

constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
// An indicator needs one answer of the bus to hold a watcher that is there; one that holds none
// this long after the watcher came is taken for lost. Taking a slow one for lost costs nothing
// but a new indicator: the one given up on leaves the bus before it could register.
constexpr std::chrono::milliseconds kWatcherWait{3000};
constexpr int kMostIndicators = 4;

struct ItemClick {
  TrayIcon* tray;
  std::string id;
};

void on_item_activate(GtkMenuItem*, gpointer data) {
  auto* click = static_cast<ItemClick*>(data);
  click->tray->deliver_menu_event(TrayMenuEvent{click->id});
}

void free_click(gpointer data, GClosure*) { delete static_cast<ItemClick*>(data); }

Result<void> write_icon(const Icon& icon, const std::filesystem::path& file) {
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                static_cast<int>(icon.height), static_cast<int>(icon.width) * 4);
  g_bytes_unref(bytes);
  GError* error = nullptr;
  gboolean saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::string text = error ? error->message : "cannot write the tray icon";
    if (error) g_error_free(error);
    return CommandError{text};
  }
  return success();
}

// The menu of `tray`, owned by the caller; `*first_item` is its first item (owned by the menu),
// or null for an empty menu.
GtkWidget* build_menu(TrayIcon& tray, GtkWidget** first_item) {
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  *first_item = nullptr;
  for (const auto& item : tray.menu().items) {
    GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
    gtk_widget_set_sensitive(widget, item.enabled);
    g_signal_connect_data(widget, "activate", G_CALLBACK(on_item_activate), new ItemClick{&tray, item.id}, free_click,
                          static_cast<GConnectFlags>(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    gtk_widget_show(widget);
    if (!*first_item) *first_item = widget;
  }
  return menu;
}

// Whether `indicator` has found the watcher (and so registers, or has registered, with it).
bool holds_watcher(AppIndicator* indicator) {
  gboolean connected = FALSE;
  g_object_get(indicator, "connected", &connected, nullptr);
  return connected;
}

#ifdef MORVANE_TEST_HOOKS
// Test builds: the first MORVANE_TEST_DEAF_TRAY_INDICATORS indicators (a count; unset: none) are
// made under a main context that never runs, so that they never hear from the bus, as one that
// missed the watcher never does.
int deaf_indicators() {
  const char* count = std::getenv("MORVANE_TEST_DEAF_TRAY_INDICATORS");
  return count != nullptr ? std::atoi(count) : 0;
}
#endif

}  // namespace

struct TrayIndicator::Parts {
  TrayIcon* tray = nullptr;
  std::filesystem::path icon_file;
  std::filesystem::path icon_dir;
  std::string icon_name;
  std::string title;
  AppIndicator* indicator = nullptr;  // made by show()
  GtkWidget* menu = nullptr;          // the indicator's
  std::vector<GtkWidget*> old_menus;  // of the indicators given up on
  int made = 0;
  bool registered = false;  // the indicator's registration, as it reports it
  guint watcher_watch = 0;
  guint wait_timer = 0;

  ~Parts();
  void make_indicator();
  void give_up_on_indicator();
  void wait_for_watcher_held();
  void stop_waiting();

  static void on_connection_changed(AppIndicator*, gboolean connected, gpointer self);
  static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self);
  static gboolean on_wait_over(gpointer self);
};

void TrayIndicator::Parts::make_indicator() {
  ++made;
  GtkWidget* first_item = nullptr;
  menu = build_menu(*tray, &first_item);
  // The image keeps its name; each indicator has an id, and so places on the bus, of its own.
  const std::string id = made == 1 ? icon_name : icon_name + "-" + std::to_string(made);
#ifdef MORVANE_TEST_HOOKS
  GMainContext* deaf = made <= deaf_indicators() ? g_main_context_new() : nullptr;
  if (deaf) g_main_context_push_thread_default(deaf);
#endif
  indicator = app_indicator_new_with_path(id.c_str(), icon_name.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                          icon_dir.c_str());
  app_indicator_set_title(indicator, title.c_str());
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  if (first_item) app_indicator_set_secondary_activate_target(indicator, first_item);
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
#ifdef MORVANE_TEST_HOOKS
  if (deaf) {
    g_main_context_pop_thread_default(deaf);
    g_main_context_unref(deaf);
  }
#endif
  registered = false;
  g_signal_connect(indicator, "connection-changed", G_CALLBACK(on_connection_changed), this);
}

void TrayIndicator::Parts::give_up_on_indicator() {
  g_signal_handlers_disconnect_by_data(indicator, this);
  // Disposed, so that it leaves the bus and cannot register late. Our reference stays with it:
  // a call it made may still hold it, and its dispose must not run a second time when that call
  // lets go (it would release its menu's server twice).
  g_object_run_dispose(G_OBJECT(indicator));
  indicator = nullptr;
  old_menus.push_back(std::exchange(menu, nullptr));
}

void TrayIndicator::Parts::wait_for_watcher_held() {
  if (wait_timer == 0) wait_timer = g_timeout_add(static_cast<guint>(kWatcherWait.count()), on_wait_over, this);
}

void TrayIndicator::Parts::stop_waiting() {
  if (wait_timer != 0) g_source_remove(wait_timer);
  wait_timer = 0;
}

void TrayIndicator::Parts::on_connection_changed(AppIndicator*, gboolean connected, gpointer self) {
  auto* parts = static_cast<Parts*>(self);
  parts->registered = connected;
  if (connected) parts->stop_waiting();
}

void TrayIndicator::Parts::on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  auto* parts = static_cast<Parts*>(self);
  if (!parts->registered) parts->wait_for_watcher_held();
}

void TrayIndicator::Parts::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  static_cast<Parts*>(self)->stop_waiting();
}

gboolean TrayIndicator::Parts::on_wait_over(gpointer self) {
  auto* parts = static_cast<Parts*>(self);
  parts->wait_timer = 0;
  if (parts->registered || holds_watcher(parts->indicator)) return G_SOURCE_REMOVE;
  if (parts->made >= kMostIndicators) {
    std::cerr << "morvane: the tray icon has not reached the panel's watcher after " << kMostIndicators << " tries"
              << std::endl;
    return G_SOURCE_REMOVE;
  }
  parts->give_up_on_indicator();
  parts->make_indicator();
  parts->wait_for_watcher_held();
  return G_SOURCE_REMOVE;
}

TrayIndicator::Parts::~Parts() {
  stop_waiting();
  if (watcher_watch != 0) g_bus_unwatch_name(watcher_watch);
  if (indicator) {
    g_signal_handlers_disconnect_by_data(indicator, this);
    g_object_unref(indicator);
  }
  if (menu) g_object_unref(menu);
  for (GtkWidget* old : old_menus) g_object_unref(old);
  std::error_code ec;
  std::filesystem::remove(icon_file, ec);
}

Result<std::unique_ptr<TrayIndicator>> TrayIndicator::create(TrayIcon& tray, const std::filesystem::path& icon_dir) {
  std::error_code ec;
  std::filesystem::create_directories(icon_dir, ec);
  auto parts = std::make_unique<Parts>();
  // The panel reads the image by name from a folder; the process id keeps two instances apart.
  std::string icon_name = "morvane-" + std::to_string(::getpid()) + "-" + tray.id();
  parts->icon_file = icon_dir / (icon_name + ".png");
  auto written = write_icon(tray.icon(), parts->icon_file);
  if (!written.ok()) return written.error();

  parts->tray = &tray;
  parts->icon_name = icon_name;
  parts->icon_dir = icon_dir;
  parts->title = tray.tooltip();

  std::unique_ptr<TrayIndicator> indicator(new TrayIndicator());
  indicator->parts_ = std::move(parts);
  return indicator;
}

void TrayIndicator::show() {
  if (parts_->made > 0) return;
  parts_->make_indicator();
  parts_->watcher_watch =
      g_bus_watch_name(G_BUS_TYPE_SESSION, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, Parts::on_watcher_appeared,
                       Parts::on_watcher_vanished, parts_.get(), nullptr);
}

TrayIndicator::~TrayIndicator() = default;

}  // namespace morvane::framework::gtk
