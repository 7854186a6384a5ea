#include "framework/gtk/gtk_host.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <vector>

#include "framework/gtk/gtk_facilities.h"
#include "framework/gtk/main_thread.h"
#include "framework/gtk/main_window.h"
#include "framework/gtk/session_bus_gate.h"
#include "framework/gtk/tray_indicator.h"
#include "framework/page_bridge.h"

namespace morvane::framework::gtk {
namespace {

std::filesystem::path runtime_icon_dir() { return std::filesystem::path(g_get_user_runtime_dir()) / "morvane"; }

class GtkHost final : public Host {
 public:
  GtkHost(App& app, const GtkHostOptions& options, SessionBusGate& bus) : app_(app), options_(options), bus_(bus) {}

  int run() {
    remember_main_thread();
    app_.attach(this);
    window_ = std::make_unique<MainWindow>(app_, options_, [this] {
      window_gone_ = true;
      app_.exit(0);  // the last window is gone
    });
    register_gtk_facilities(app_, *window_);
    auto setup = app_.run_setup();
    if (!setup.ok()) {
      std::cerr << "morvane: the application could not be set up: " << setup.error().text << std::endl;
      teardown();
      return 1;
    }
    window_->load_start_page();
    guint watch = 0;
    if (options_.watch_fd >= 0 && options_.on_watch_readable) {
      watch = g_unix_fd_add(options_.watch_fd, G_IO_IN, on_watch_readable, this);
    }
    if (!app_.exit_code()) gtk_main();
    if (watch != 0) g_source_remove(watch);
    teardown();
    return app_.exit_code().value_or(0);
  }

  bool emit(std::string_view name, std::string payload_json) override {
    if (window_gone_) return false;
    channel_of_window().run_script(event_script(name, payload_json));
    return true;
  }

  Window* window(std::string_view label) override {
    if (!window_ || window_gone_ || label != window_->label()) return nullptr;
    return window_.get();
  }

  void request_exit(int) override {
    post_to_main([] {
      if (gtk_main_level() > 0) gtk_main_quit();
    });
  }

  // The icon is made now; it goes on the bus once the bus has answered (or was given up on), so
  // that a bus that does not answer never holds the window back.
  Result<void> show_tray_icon(TrayIcon& tray) override {
    auto indicator = TrayIndicator::create(tray, runtime_icon_dir());
    if (!indicator.ok()) return indicator.error();
    TrayIndicator* shown = indicator->get();
    indicators_.push_back(std::move(indicator).value());
    bus_.when_settled([shown] { shown->show(); });
    return success();
  }

 private:
  PageChannel& channel_of_window() { return window_->channel(); }

  static gboolean on_watch_readable(gint, GIOCondition, gpointer self) {
    static_cast<GtkHost*>(self)->options_.on_watch_readable();
    return G_SOURCE_CONTINUE;
  }

  void teardown() {
    bus_.close();
    indicators_.clear();
    if (!window_gone_) window_.reset();
    app_.attach(nullptr);
  }

  App& app_;
  GtkHostOptions options_;
  std::unique_ptr<MainWindow> window_;
  std::atomic<bool> window_gone_{false};
  SessionBusGate& bus_;
  std::vector<std::unique_ptr<TrayIndicator>> indicators_;
};

}  // namespace

int run_gtk_host(App& app, const GtkHostOptions& options) {
  // Desktops match the window to its desktop entry (and so to its icon) by this name.
  if (!app.context().identifier.empty()) g_set_prgname(app.context().identifier.c_str());
  SessionBusGate bus;  // before GTK, which asks the bus as it starts
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "morvane: cannot open the display; start with --console for the JSON-lines console instead"
              << std::endl;
    return 2;
  }
  GtkHost host(app, options, bus);
  return host.run();
}

}  // namespace morvane::framework::gtk
