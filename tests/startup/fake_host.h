// fake_host.h: a host that records what the application asked of it.
#pragma once

#include <string>
#include <vector>

#include "framework/app.h"

namespace morvane::startup_test {

// A window that appends show, hide and focus to the host's shared call list and reports every one
// of them as failed; its label is always main.
class FakeWindow final : public framework::Window {
 public:
  FakeWindow(framework::AppHandle& app, std::vector<std::string>& calls) : app_(app), calls_(calls) {}
  const std::string& label() const override { return label_; }
  framework::AppHandle& app() override { return app_; }
  bool show() override { return record("show"); }
  bool hide() override { return record("hide"); }
  bool set_focus() override { return record("focus"); }

 private:
  bool record(const char* what) {
    calls_.push_back(what);
    return false;  // failures are to be ignored by the handlers
  }
  framework::AppHandle& app_;
  std::vector<std::string>& calls_;
  std::string label_ = "main";
};

// A host that attaches itself to the app on construction and appends one text per call to calls:
// "emit name payload", "exit code", "tray", or the window's words, all in call order.
class FakeHost final : public framework::Host {
 public:
  // calls is declared before window_, so the list is constructed by the time window_ stores its
  // reference to it.
  explicit FakeHost(framework::App& app) : window_(app, calls) { app.attach(this); }
  bool emit(std::string_view name, std::string payload) override {
    calls.push_back("emit " + std::string(name) + " " + payload);
    // Emitting also reports failure, as the window calls do.
    return false;
  }
  framework::Window* window(std::string_view label) override {
    // Only the label main finds the window, and only while has_window is true; tests clear the
    // flag to act as if there were no window.
    return has_window && label == "main" ? &window_ : nullptr;
  }
  void request_exit(int code) override { calls.push_back("exit " + std::to_string(code)); }
  Result<void> show_tray_icon(framework::TrayIcon&) override {
    calls.push_back("tray");
    return success();
  }

  std::vector<std::string> calls;
  bool has_window = true;

 private:
  FakeWindow window_;
};

}  // namespace morvane::startup_test
