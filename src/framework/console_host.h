// console_host.h: the application without a display, speaking the JSON-lines protocol of
// console_protocol.h on a file descriptor (stdin) and an output stream (stdout).
//
// Commands are handed to the command handler one after another, in input order, on the thread
// that calls run(); task commands reply from worker threads when they end. Output lines never
// interleave and each is flushed. The host has one window, "main", which starts hidden: show,
// hide and focus only change its two flags, which every control line reports back as
// {"focused":<bool>,"visible":<bool>} (null once the window is gone). Control lines:
//   close-window  a close request on "main"; unless a listener prevents it the window goes and,
//                 being the last one, the application exits with code 0
//   tray-show     the tray menu item "show"     tray-quit   the tray menu item "quit"
//   tray-click    a left click on the tray icon, reported as the button's release
// tray-* lines fail with "no tray icon" when the application created none.
// run() ends at the end of input once every running task has replied (code 0), or as soon as
// the application asks to exit (its code; tasks still running are abandoned).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include "framework/app.h"
#include "framework/console_protocol.h"

namespace morvane::framework::console {

// Writes whole lines, one at a time, each flushed. Safe from any thread.
class LineWriter {
 public:
  explicit LineWriter(std::ostream& out) : out_(out) {}
  void write(std::string_view line);

 private:
  std::mutex mutex_;
  std::ostream& out_;
};

class ConsoleHost final : public Host {
 public:
  ConsoleHost(App& app, std::ostream& out);
  ~ConsoleHost() override;

  // Runs the setup hook, then serves `input_fd` until its end or an exit request. A failing
  // setup hook is reported on stderr and ends the run with code 1.
  int run(int input_fd);
  // One input line, on the calling thread.
  void handle_line(std::string_view line);

  // Host
  bool emit(std::string_view name, std::string payload_json) override;
  Window* window(std::string_view label) override;
  void request_exit(int code) override;
  Result<void> show_tray_icon(TrayIcon& tray) override;

 private:
  class HiddenWindow;
  void handle_command(CommandLine line);
  void handle_control(const ControlLine& line);
  std::string window_state_json();
  int finish_at_end_of_input();

  App& app_;
  LineWriter writer_;
  std::unique_ptr<HiddenWindow> main_window_;
  int wake_pipe_[2] = {-1, -1};
};

}  // namespace morvane::framework::console
