/*
 * Runs the application with no display, reading protocol lines from a file descriptor and writing
 * every reply and event through one shared LineWriter. run() polls the input together with a
 * self-pipe that request_exit writes to, cuts the input into lines with LineReader and hands each
 * one to handle_line. Commands go to the application with a ConsoleReplySink that answers at most
 * once. Control lines act on the hidden "main" window or the first tray icon and report the
 * window's state. The constructor attaches the host to the application, and the destructor waits
 * for idle workers before it detaches.
 */
#include "framework/console_host.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>

#include "framework/console_line_reader.h"
#include "json/writer.h"

namespace morvane::framework::console {
namespace {

// The error text for tray-* control lines when the application has no tray icon.
constexpr char kNoTrayText[] = "no tray icon";

// Turns a command's answer into one protocol line for its id. Every answer path first swaps
// answered_ to true, so only the first call writes; any later resolve or reject, from any thread,
// writes nothing.
class ConsoleReplySink final : public ReplySink {
 public:
  // head_ is built from id_, which works only because id_ is declared before head_ and so is
  // initialised first.
  ConsoleReplySink(std::string id, LineWriter& writer) : id_(std::move(id)), head_(ok_head(id_)), writer_(writer) {}
  void resolve(std::string json_text) override {
    if (answered_.exchange(true)) return;
    // An empty text is no JSON value; the reply for "nothing" is null.
    writer_.write(ok_line(id_, json_text.empty() ? "null" : json_text));
  }
  std::string reply_head() const override { return head_; }
  // The reply written behind the head becomes the line itself.
  void resolve_written(std::string buffer) override {
    if (answered_.exchange(true)) return;
    // A buffer no longer than the head has nothing written behind it, so null becomes the reply:
    // for id 7 the 13-byte head {"id":7,"ok": becomes {"id":7,"ok":null}.
    if (buffer.size() <= head_.size()) buffer = head_ + "null";
    // Closes the object that ok_head opened.
    buffer += '}';
    writer_.write(buffer);
  }
  void reject(std::string json_text) override {
    if (answered_.exchange(true)) return;
    writer_.write(err_line(id_, json_text.empty() ? "null" : json_text));
  }
  void resolve_bytes(std::vector<uint8_t> bytes) override {
    if (answered_.exchange(true)) return;
    writer_.write(bytes_line(id_, bytes));
  }
  bool answered() const { return answered_; }

 private:
  std::string id_;
  std::string head_;
  LineWriter& writer_;
  std::atomic<bool> answered_{false};
};

}  // namespace

// The lock keeps lines written by worker threads and by the serving thread from interleaving.
// Flushing after each line lets a reader act on a reply as soon as it is written.
void LineWriter::write(std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.put('\n');
  out_.flush();
}

// A window with no surface: show, hide and focus only set flags, and hiding also clears focus.
// destroyed is set by close-window handling, after which window() returns null.
class ConsoleHost::HiddenWindow final : public Window {
 public:
  explicit HiddenWindow(App& app) : app_(app) {}
  const std::string& label() const override { return label_; }
  AppHandle& app() override { return app_; }
  bool show() override {
    visible_ = true;
    return true;
  }
  bool hide() override {
    visible_ = false;
    focused_ = false;
    return true;
  }
  bool set_focus() override {
    focused_ = true;
    return true;
  }
  bool visible() const { return visible_; }
  bool focused() const { return focused_; }
  std::atomic<bool> destroyed{false};

 private:
  App& app_;
  const std::string label_ = "main";
  std::atomic<bool> visible_{false};
  std::atomic<bool> focused_{false};
};

ConsoleHost::ConsoleHost(App& app, std::ostream& out)
    : app_(app), writer_(out), main_window_(std::make_unique<HiddenWindow>(app)) {
  // When the pipe cannot be made, both ends stay -1. request_exit then writes nothing and run
  // polls the input alone. The write end is non-blocking, so request_exit never stalls.
  if (::pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
  app_.attach(this);
}

ConsoleHost::~ConsoleHost() {
  // Tasks may still emit; they must not reach a host that is gone.
  app_.workers().wait_idle();
  app_.attach(nullptr);
  for (int fd : wake_pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

// Always reports success; an empty payload goes out as null.
bool ConsoleHost::emit(std::string_view name, std::string payload_json) {
  writer_.write(event_line(name, payload_json.empty() ? "null" : payload_json));
  return true;
}

Window* ConsoleHost::window(std::string_view label) {
  // Only the label "main" names a window, and only until it is destroyed.
  if (label != main_window_->label() || main_window_->destroyed) return nullptr;
  return main_window_.get();
}

// The code is not used here: the byte only wakes run's poll, and run then reads the exit code from
// the application.
void ConsoleHost::request_exit(int) {
  if (wake_pipe_[1] >= 0) {
    char byte = 1;
    [[maybe_unused]] auto n = ::write(wake_pipe_[1], &byte, 1);
  }
}

// A console has no tray to draw into, so showing an icon always succeeds.
Result<void> ConsoleHost::show_tray_icon(TrayIcon&) { return success(); }

// For example, after show and set_focus this gives {"focused":true,"visible":true}.
std::string ConsoleHost::window_state_json() {
  if (main_window_->destroyed) return "null";
  std::string out = "{\"focused\":";
  json::write_bool(out, main_window_->focused());
  out += ",\"visible\":";
  json::write_bool(out, main_window_->visible());
  out += '}';
  return out;
}

// A blank line parses to nothing and gets no reply.
void ConsoleHost::handle_line(std::string_view line) {
  auto parsed = parse_input_line(line);
  if (!parsed) return;
  if (auto* command = std::get_if<CommandLine>(&*parsed)) {
    handle_command(std::move(*command));
  } else if (auto* control = std::get_if<ControlLine>(&*parsed)) {
    handle_control(*control);
  } else {
    const auto& bad = std::get<MalformedLine>(*parsed);
    writer_.write(err_line(bad.id, json::string_text(bad.error)));
  }
}

void ConsoleHost::handle_command(CommandLine line) {
  // Shared, so the invocation and this function see the same answered flag.
  auto sink = std::make_shared<ConsoleReplySink>(line.id, writer_);
  // Copied because line.command is moved into the invocation below.
  std::string name = line.command;
  bool handled = false;
  try {
    // The console stands in for the application's own front end in its window.
    Caller caller{"main", "main", /*local=*/true};
    handled = app_.deliver_invocation(
        Invocation(std::move(line.command), std::move(line.payload), sink, &app_, std::move(caller)));
  } catch (...) {
    // The handler's copy of the invocation has answered as it was destroyed.
    handled = true;
  }
  // A command nobody handled and nobody answered gets exactly one err line naming it.
  if (!handled && !sink->answered()) sink->reject(json::string_text(command_not_found_text(name)));
}

void ConsoleHost::handle_control(const ControlLine& line) {
  // Only the first tray icon is ever addressed.
  auto first_tray = [this]() -> TrayIcon* {
    return app_.tray_icons().empty() ? nullptr : app_.tray_icons().front().get();
  };
  switch (line.control) {
    case HostControl::kCloseWindow: {
      if (Window* w = window("main")) {
        WindowEvent close(WindowEvent::Kind::kCloseRequested);
        app_.deliver_window_event(*w, close);
        // When a listener prevents the close, the window stays, and the ok line below still
        // reports its state.
        if (!close.close_prevented()) {
          WindowEvent destroyed(WindowEvent::Kind::kDestroyed);
          app_.deliver_window_event(*w, destroyed);
          // Set only after the destroyed event, so its listeners can still find the window through
          // window("main").
          main_window_->destroyed = true;
          app_.exit(0);  // the last window is gone
        }
      }
      break;
    }
    case HostControl::kTrayShow:
    case HostControl::kTrayQuit:
    case HostControl::kTrayClick: {
      TrayIcon* tray = first_tray();
      if (!tray) {
        // The early return means this err line is the only reply; no state line follows.
        writer_.write(err_line(line.id, json::string_text(kNoTrayText)));
        return;
      }
      if (line.control == HostControl::kTrayClick) {
        tray->deliver_icon_event(
            TrayIconEvent{TrayIconEvent::Kind::kClick, TrayIconEvent::Button::kLeft, TrayIconEvent::ButtonState::kUp});
      } else {
        tray->deliver_menu_event(TrayMenuEvent{line.control == HostControl::kTrayShow ? "show" : "quit"});
      }
      break;
    }
  }
  // Every control line that reaches here gets the window's state, which is null after a close.
  writer_.write(ok_line(line.id, window_state_json()));
}

// Waits in 50 ms slices, so an exit requested by a still-running task ends the wait at once with
// its code. Once idle, the code is the application's own if it set one, else 0.
int ConsoleHost::finish_at_end_of_input() {
  while (!app_.workers().wait_idle_for(std::chrono::milliseconds(50))) {
    if (auto code = app_.exit_code()) return *code;
  }
  if (auto code = app_.exit_code()) return *code;
  return 0;
}

int ConsoleHost::run(int input_fd) {
  auto setup = app_.run_setup();
  if (!setup.ok()) {
    std::cerr << "morvane: the application could not be set up: " << setup.error().text << std::endl;
    return 1;
  }
  LineReader reader(kMaxLineBytes);
  auto serve = [this](std::string_view line, bool too_long) {
    if (too_long) {
      MalformedLine refused = too_long_line();
      writer_.write(err_line(refused.id, json::string_text(refused.error)));
    } else {
      handle_line(line);
    }
    // Returning false once an exit code exists makes the reader stop at once and drop the rest of
    // the chunk.
    return !app_.exit_code();
  };
  char chunk[65536];
  for (;;) {
    if (auto code = app_.exit_code()) return *code;
    pollfd fds[2] = {{input_fd, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    // With no timeout, poll blocks until input arrives or request_exit wakes it. The pipe is left
    // out when it could not be made.
    int ready = ::poll(fds, wake_pipe_[0] >= 0 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents & POLLIN) continue;  // woken for an exit request: checked at the top
    // POLLHUP and POLLERR still lead to a read, whose 0 or error result ends the loop.
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t n = ::read(input_fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      break;
    }
    if (n == 0) break;
    // feed returns false only after serve saw an exit code, so the dereference has a value.
    if (!reader.feed(std::string_view(chunk, static_cast<size_t>(n)), serve)) return *app_.exit_code();
  }
  if (!reader.finish(serve)) return *app_.exit_code();  // a last line without its line break
  return finish_at_end_of_input();
}

}  // namespace morvane::framework::console
