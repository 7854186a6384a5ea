/*
 * Implements the application object and its builder. The builder gathers plugin names, the setup
 * hook, the window-event listeners and the command handler, refuses a plugin name given twice, and
 * moves everything into a new App. The App routes each invocation: names starting with "plugin:"
 * pass the capability check and go to the facility table, and every other name goes to the command
 * handler. Emitting, window lookup and exit reach the host only once one is attached; before that,
 * emit returns false and get_window returns nullptr.
 */
#include "framework/app.h"

#include <algorithm>
#include <set>

#include "framework/capability.h"
#include "framework/facilities/facilities.h"
#include "framework/paths.h"

namespace morvane::framework {

std::string command_not_found_text(std::string_view command) {
  std::string text = "Command ";
  text += command;
  text += " not found";
  return text;
}

std::string command_not_allowed_text(std::string_view command) {
  std::string text = "Command ";
  text += command;
  text += " not allowed by ACL";
  return text;
}

App::App(std::vector<std::string> plugins, SetupHook setup, std::vector<WindowEventListener> listeners,
         CommandHandler handler, AppContext context)
    : plugins_(std::move(plugins)),
      setup_(std::move(setup)),
      listeners_(std::move(listeners)),
      handler_(std::move(handler)),
      context_(std::move(context)),
      workers_(16) {
  // Fills the facility table in the constructor, before any host attaches, so a host only has to
  // add the commands that need its display.
  register_portable_facilities(*this);
}

// Waits for spawned tasks before any member is destroyed, because a task may still use the
// application.
App::~App() { workers_.wait_idle(); }

bool App::has_plugin(std::string_view name) const {
  return std::find(plugins_.begin(), plugins_.end(), name) != plugins_.end();
}

std::optional<std::filesystem::path> App::app_data_dir() const { return app_data_dir_for(context_.identifier); }

const Icon* App::default_window_icon() const {
  const Icon& icon = context_.default_window_icon;
  // An icon with zero width or zero height counts as no icon at all.
  return icon.width == 0 || icon.height == 0 ? nullptr : &icon;
}

Result<void> App::run_setup() {
  // Having no setup hook counts as a successful setup.
  if (!setup_) return success();
  return setup_(*this);
}

void App::deliver_window_event(Window& window, WindowEvent& event) {
  for (auto& listener : listeners_) listener(window, event);
}

bool App::deliver_invocation(Invocation invocation) {
  if (invocation.command().starts_with("plugin:")) {
    // The allow-list is checked before the facility lookup, so a refused command gets the ACL
    // reply even when no facility serves it.
    if (!command_allowed(context_.capability, invocation.command(), invocation.caller())) {
      invocation.reject(command_not_allowed_text(invocation.command()));
    } else if (const FacilityCommand* command = facilities_.find(invocation.command())) {
      (*command)(std::move(invocation));
    } else {
      invocation.reject(not_supported_text(invocation.command()));
    }
    return true;
  }
  if (!handler_) {
    // Releasing it unanswered and returning false leaves the host to reply that the command was
    // not found.
    invocation.release_unanswered();
    return false;
  }
  return handler_(std::move(invocation));
}

std::optional<int> App::exit_code() const {
  // exit() stores the code before it sets the flag, and both are sequentially consistent atomics,
  // so a set flag means the code is already readable.
  if (!exit_requested_) return std::nullopt;
  return exit_code_.load();
}

bool App::emit(std::string_view name, std::string payload_json) {
  // False when no host is attached; otherwise the host's own result.
  return host_ && host_->emit(name, std::move(payload_json));
}

Window* App::get_window(std::string_view label) { return host_ ? host_->window(label) : nullptr; }

void App::spawn(std::function<void()> task) { workers_.spawn(std::move(task)); }

void App::exit(int code) {
  exit_code_ = code;
  exit_requested_ = true;
  // The code and the flag are recorded even with no host attached, so exit_code() reports the
  // request either way.
  if (host_) host_->request_exit(code);
}

// With a host, the tray is shown first; if that fails, the tray is dropped and the host's error
// returned. Without a host, it is only kept. The returned pointer stays valid because only the
// unique_ptr moves into trays_, not the object it owns.
Result<TrayIcon*> App::add_tray_icon(std::unique_ptr<TrayIcon> tray) {
  TrayIcon* raw = tray.get();
  if (host_) {
    auto shown = host_->show_tray_icon(*raw);
    if (!shown.ok()) return shown.error();
  }
  trays_.push_back(std::move(tray));
  return raw;
}

AppBuilder& AppBuilder::plugin(std::string name) {
  plugins_.push_back(std::move(name));
  return *this;
}
AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}
AppBuilder& AppBuilder::on_window_event(WindowEventListener listener) {
  listeners_.push_back(std::move(listener));
  return *this;
}
AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Result<std::unique_ptr<App>> AppBuilder::build(AppContext context) {
  std::set<std::string> seen;
  for (const auto& name : plugins_) {
    // For example, plugins "a", "b", "a" fail at the second "a" with "plugin `a` is registered
    // twice".
    if (!seen.insert(name).second) return CommandError{"plugin `" + name + "` is registered twice"};
  }
  return std::make_unique<App>(std::move(plugins_), std::move(setup_), std::move(listeners_), std::move(handler_),
                               std::move(context));
}

}  // namespace morvane::framework
