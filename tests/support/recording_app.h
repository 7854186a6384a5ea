// recording_app.h: an application handle that keeps every event sent through it, in order, from
// any thread, so tests of command bodies can check what reached the front end and when.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/app_handle.h"

namespace morvane::testing_support {

class RecordingApp : public framework::AppHandle {
 public:
  bool emit(std::string_view name, std::string payload_json) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.emplace_back(std::string(name), std::move(payload_json));
    return true;
  }
  framework::Window* get_window(std::string_view) override { return nullptr; }
  void spawn(std::function<void()> task) override { task(); }
  void exit(int code) override { exit_code_ = code; }

  std::vector<std::pair<std::string, std::string>> events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  // The payloads of the events of that name, in order.
  std::vector<std::string> payloads(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& [event, payload] : events())
      if (event == name) out.push_back(payload);
    return out;
  }
  std::optional<int> exit_code() const { return exit_code_; }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;
  std::optional<int> exit_code_;
};

}  // namespace morvane::testing_support
