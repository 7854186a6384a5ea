// app.h: the application object and its builder. The builder collects the plugins (by name), the
// setup hook, the window-event listeners and the one command handler; build() joins them with the
// application context. A host then attaches itself, runs the setup hook once on its main thread
// and from then on delivers window events, tray events and invocations.
//
// Threads: setup, window events and invocations come on the host's main thread; emit(), spawn()
// and exit() may be called from any thread. Spawned tasks run on the application's worker pool.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "framework/app_handle.h"
#include "framework/context.h"
#include "framework/facility.h"
#include "framework/host.h"
#include "framework/invocation.h"
#include "framework/tray.h"
#include "framework/window_event.h"
#include "framework/worker_pool.h"

namespace morvane::framework {

class App;

using SetupHook = std::function<Result<void>(App& app)>;
using WindowEventListener = std::function<void(Window& window, WindowEvent& event)>;
// Answers or keeps the invocation and returns true, or releases it unanswered and returns false
// (the host then replies that the command was not found).
using CommandHandler = std::function<bool(Invocation invocation)>;

// The host's reply to a command name that no handler takes.
std::string command_not_found_text(std::string_view command);
// The reply to a framework command that the allow-list does not name.
std::string command_not_allowed_text(std::string_view command);

class App final : public AppHandle {
 public:
  App(std::vector<std::string> plugins, SetupHook setup, std::vector<WindowEventListener> listeners,
      CommandHandler handler, AppContext context);
  ~App() override;

  const AppContext& context() const { return context_; }
  const std::vector<std::string>& plugins() const { return plugins_; }
  bool has_plugin(std::string_view name) const;
  // The framework commands served here; hosts add the ones that need their display.
  FacilityTable& facilities() { return facilities_; }
  // The per-user data folder: $XDG_DATA_HOME/<identifier>, or ~/.local/share/<identifier>.
  std::optional<std::filesystem::path> app_data_dir() const;
  // Nothing when the context carries no icon image.
  const Icon* default_window_icon() const;

  // --- host side ---
  void attach(Host* host) { host_ = host; }
  Result<void> run_setup();
  void deliver_window_event(Window& window, WindowEvent& event);
  // Hands `invocation` to the command handler; false when it was not handled. Framework commands
  // ("plugin:...") never reach the handler: one the capability does not grant to the caller is
  // refused before any argument is read, and the rest go to their facility.
  bool deliver_invocation(Invocation invocation);
  WorkerPool& workers() { return workers_; }
  const std::vector<std::unique_ptr<TrayIcon>>& tray_icons() const { return trays_; }
  // Set once exit() was called; the code it was called with.
  std::optional<int> exit_code() const;

  // --- AppHandle ---
  bool emit(std::string_view name, std::string payload_json) override;
  Window* get_window(std::string_view label) override;
  void spawn(std::function<void()> task) override;
  void exit(int code) override;

 private:
  friend class TrayIconBuilder;
  Result<TrayIcon*> add_tray_icon(std::unique_ptr<TrayIcon> tray);

  std::vector<std::string> plugins_;
  SetupHook setup_;
  std::vector<WindowEventListener> listeners_;
  CommandHandler handler_;
  AppContext context_;
  Host* host_ = nullptr;
  std::vector<std::unique_ptr<TrayIcon>> trays_;
  FacilityTable facilities_;
  std::atomic<int> exit_code_{-1};
  std::atomic<bool> exit_requested_{false};
  WorkerPool workers_;  // last: joined first, while everything the tasks use still exists
};

class AppBuilder {
 public:
  AppBuilder& plugin(std::string name);
  AppBuilder& setup(SetupHook hook);
  AppBuilder& on_window_event(WindowEventListener listener);
  AppBuilder& invoke_handler(CommandHandler handler);
  // Fails when a plugin was registered twice.
  Result<std::unique_ptr<App>> build(AppContext context);

 private:
  std::vector<std::string> plugins_;
  SetupHook setup_;
  std::vector<WindowEventListener> listeners_;
  CommandHandler handler_;
};

}  // namespace morvane::framework
