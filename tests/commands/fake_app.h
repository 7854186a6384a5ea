// fake_app.h: an application handle and reply sink that record what commands do to them, so a test
// can drive the dispatcher without a host.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/app_handle.h"
#include "framework/invocation.h"

namespace morvane::commands::testing_app {

class RecordingSink : public framework::ReplySink {
 public:
  void resolve(std::string json_text) override { answers.push_back({true, std::move(json_text)}); }
  void reject(std::string json_text) override { answers.push_back({false, std::move(json_text)}); }

  struct Answer {
    bool ok;
    std::string text;  // the JSON text as sent
  };
  std::vector<Answer> answers;
};

class FakeApp : public framework::AppHandle {
 public:
  bool emit(std::string_view name, std::string payload_json) override {
    events.emplace_back(std::string(name), std::move(payload_json));
    return true;
  }
  framework::Window* get_window(std::string_view) override { return nullptr; }
  // Tasks wait until the test runs them, so it can see that the call returned first.
  void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void exit(int code) override { exit_code = code; }

  void run_tasks() {
    auto pending = std::move(tasks);
    tasks.clear();
    for (auto& task : pending) task();
  }

  std::vector<std::pair<std::string, std::string>> events;
  std::vector<std::function<void()>> tasks;
  std::optional<int> exit_code;
};

// One call of `command` with the JSON arguments `args` (a JSON text), served by invoke_handler.
struct Call {
  bool handled = false;
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();

  // The single answer; fails the test's expectations by returning an impossible one otherwise.
  RecordingSink::Answer answer() const {
    if (sink->answers.size() != 1) return {false, "<" + std::to_string(sink->answers.size()) + " answers>"};
    return sink->answers.front();
  }
  // The text of a rejection, decoded from its JSON string; empty when the call succeeded.
  std::string error() const {
    auto a = answer();
    if (a.ok) return "";
    auto parsed = nlohmann::json::parse(a.text, nullptr, false);
    return parsed.is_string() ? parsed.get<std::string>() : a.text;
  }
  // The JSON text of a success; empty when the call failed.
  std::string ok() const {
    auto a = answer();
    return a.ok ? a.text : "";
  }
};

Call call_command(FakeApp& app, const std::string& command, const std::string& args_json = "{}");
Call call_command_raw(FakeApp& app, const std::string& command, framework::Payload payload);

}  // namespace morvane::commands::testing_app
