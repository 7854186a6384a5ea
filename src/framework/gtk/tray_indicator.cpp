#include "framework/gtk/tray_indicator.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include <string>

namespace morvane::framework::gtk {

struct TrayIndicator::Parts {
  AppIndicator* indicator = nullptr;  // made by show()
  GtkWidget* menu = nullptr;
  GtkWidget* first_item = nullptr;  // owned by the menu
  std::filesystem::path icon_file;
  std::filesystem::path icon_dir;
  std::string icon_name;
  std::string title;
};

namespace {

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

}  // namespace

Result<std::unique_ptr<TrayIndicator>> TrayIndicator::create(TrayIcon& tray, const std::filesystem::path& icon_dir) {
  std::error_code ec;
  std::filesystem::create_directories(icon_dir, ec);
  auto parts = std::make_unique<Parts>();
  // The panel reads the image by name from a folder; the process id keeps two instances apart.
  std::string icon_name = "morvane-" + std::to_string(::getpid()) + "-" + tray.id();
  parts->icon_file = icon_dir / (icon_name + ".png");
  auto written = write_icon(tray.icon(), parts->icon_file);
  if (!written.ok()) return written.error();

  parts->icon_name = icon_name;
  parts->icon_dir = icon_dir;
  parts->title = tray.tooltip();

  parts->menu = gtk_menu_new();
  g_object_ref_sink(parts->menu);
  for (const auto& item : tray.menu().items) {
    GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
    gtk_widget_set_sensitive(widget, item.enabled);
    g_signal_connect_data(widget, "activate", G_CALLBACK(on_item_activate), new ItemClick{&tray, item.id}, free_click,
                          static_cast<GConnectFlags>(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(parts->menu), widget);
    gtk_widget_show(widget);
    if (!parts->first_item) parts->first_item = widget;
  }

  std::unique_ptr<TrayIndicator> indicator(new TrayIndicator());
  indicator->parts_ = std::move(parts);
  return indicator;
}

void TrayIndicator::show() {
  if (parts_->indicator) return;
  parts_->indicator = app_indicator_new_with_path(parts_->icon_name.c_str(), parts_->icon_name.c_str(),
                                                  APP_INDICATOR_CATEGORY_APPLICATION_STATUS, parts_->icon_dir.c_str());
  app_indicator_set_title(parts_->indicator, parts_->title.c_str());
  app_indicator_set_menu(parts_->indicator, GTK_MENU(parts_->menu));
  if (parts_->first_item) app_indicator_set_secondary_activate_target(parts_->indicator, parts_->first_item);
  app_indicator_set_status(parts_->indicator, APP_INDICATOR_STATUS_ACTIVE);
}

TrayIndicator::~TrayIndicator() {
  if (!parts_) return;
  if (parts_->indicator) g_object_unref(parts_->indicator);
  if (parts_->menu) g_object_unref(parts_->menu);
  std::error_code ec;
  std::filesystem::remove(parts_->icon_file, ec);
}

}  // namespace morvane::framework::gtk
