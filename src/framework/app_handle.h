// app_handle.h: what command bodies and handlers may ask of the running application: managed
// state by type, events to the front end, the windows, task spawning and exit.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace morvane::framework {

// One value per type for the life of the process; registered once, never replaced.
class StateRegistry {
 public:
  template <class T>
  bool manage(std::unique_ptr<T> value) {
    std::lock_guard<std::mutex> lock(mutex_);
    return states_.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(value))).second;
  }
  template <class T>
  T* try_get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

class AppHandle;

// A window of the host. Operations report false when the host could not carry them out.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  // The application the window belongs to (for handlers that receive only the window).
  virtual AppHandle& app() = 0;
  virtual bool show() = 0;
  virtual bool hide() = 0;
  virtual bool set_focus() = 0;
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;
  StateRegistry& state() { return state_; }

  // Sends `name` with the JSON text `payload_json` to every listener of every webview.
  virtual bool emit(std::string_view name, std::string payload_json) = 0;
  virtual Window* get_window(std::string_view label) = 0;
  // Runs `task` on a worker thread; the host waits for running tasks before it exits on its own.
  virtual void spawn(std::function<void()> task) = 0;
  // Ends the event loop; the process then exits with `code`.
  virtual void exit(int code) = 0;

 private:
  StateRegistry state_;
};

}  // namespace morvane::framework
