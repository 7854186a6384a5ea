/*
 * Drives ConsoleHost end to end: JSON request lines go in through a pipe, and every reply, error
 * and emitted event comes out as one JSON line on an output stream. run_console builds a fresh app
 * from an AppBuilder, writes the input, runs the host until end of input or an exit request, and
 * splits what was written into lines. TestHandler supplies the commands. Its "task" command
 * answers from a worker only once a shared future is released, so a test can fix the order in
 * which replies appear. tray_setup and hide_on_close wire the tray and the close listener that the
 * host-control lines act on.
 */
#include "framework/console_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <sstream>
#include <thread>

#include "json/writer.h"

namespace morvane::framework::console {
namespace {

// tray_setup takes its tray image from this default window icon.
AppContext test_context() {
  AppContext context;
  context.identifier = "com.example.test";
  context.default_window_icon = {1, 1, {0, 0, 0, 255}};
  return context;
}

// The code that ConsoleHost::run returned, and its output split at line breaks.
struct RunResult {
  int code;
  std::vector<std::string> lines;
};

// Feeds `input` through a pipe; the write end stays open when `close_input` is false, so only an
// exit request can end the run.
RunResult run_console(AppBuilder& builder, const std::string& input, bool close_input = true) {
  // EXPECT rather than ASSERT is used here because gtest's ASSERT macros only compile in functions
  // returning void.
  auto app = builder.build(test_context());
  EXPECT_TRUE(app.ok());
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  // The whole input is written before the host starts reading, so it must fit in the pipe's
  // buffer; the hostile-lines test writes from a thread for that reason.
  EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  // Closing the write end lets the host see end of input once it has read every line; left open,
  // the read would block until something calls exit.
  if (close_input) ::close(fds[1]);
  std::ostringstream out;
  int code;
  {
    // The host is scoped so it is destroyed before the read end it was reading from is closed.
    ConsoleHost host(**app, out);
    code = host.run(fds[0]);
  }
  ::close(fds[0]);
  // An open write end is closed only now, after an exit request has already ended the run.
  if (!close_input) ::close(fds[1]);
  RunResult result{code, {}};
  std::istringstream lines(out.str());
  // getline drops each '\n' and yields no empty element after a trailing break, so the lines match
  // the replies one for one.
  for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
  return result;
}

// echo: replies its args; nothing: resolves with no text; task: replies from a worker once `release`
// is set; others: not handled.
struct TestHandler {
  // Task workers block on this future before they emit and reply; an empty future is fine as long
  // as no "task" command is sent.
  std::shared_future<void> release;
  // Returning true means the command was handled. For unknown names the invocation is released
  // without a reply and false is returned, and the host then answers "Command <name> not found",
  // as the ECHO and db_status cases show.
  bool operator()(Invocation invocation) const {
    if (invocation.command() == "echo") {
      // The payload is re-serialised, so key order and number form change: {"b":1.50,"a":[true]}
      // comes back as {"a":[true],"b":1.5}, and a line without args echoes {}.
      invocation.resolve(json::value_text(invocation.payload().json()));
    } else if (invocation.command() == "fail") {
      invocation.reject("Falsches Passwort.");
    } else if (invocation.command() == "nothing") {
      // An empty reply text becomes "ok":null in the output line.
      invocation.resolve("");
    } else if (invocation.command() == "task") {
      // The gate is copied because the operator is const; the worker then holds its own handle to
      // the shared state.
      auto gate = release;
      AppHandle& app = invocation.app();
      // The invocation is moved into a shared_ptr so that the worker owns it after the handler has
      // returned.
      app.spawn([gate, inv = std::make_shared<Invocation>(std::move(invocation))] {
        gate.wait();
        // The event is emitted before the resolve, so its line comes before the reply to id 1.
        inv->app().emit("update-progress", R"({"chunk":1})");
        inv->resolve("\"done\"");
      });
    } else {
      invocation.release_unanswered();
      return false;
    }
    return true;
  }
};

// The input mixes a CRLF ending, an empty line that gets no reply, a differently cased command
// name, and a last line with no break.
TEST(ConsoleHost, SynchronousCommandsAnswerInInputOrder) {
  AppBuilder builder;
  // The promise is never set; no "task" command is sent, so nothing ever waits on it.
  std::promise<void> never;
  builder.invoke_handler(TestHandler{never.get_future().share()});
  auto result = run_console(builder,
                            "{\"id\":1,\"cmd\":\"echo\",\"args\":{\"b\":1.50,\"a\":[true]}}\n"
                            "{\"id\":2,\"cmd\":\"fail\"}\r\n"
                            "\n"
                            "{\"id\":3,\"cmd\":\"nothing\"}\n"
                            "{\"id\":4,\"cmd\":\"ECHO\"}\n"
                            "{\"id\":5,\"cmd\":\"echo\"}");  // last line without its line break
  // Code 0 is what a run ended by end of input returns.
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.lines, (std::vector<std::string>{
                              R"({"id":1,"ok":{"a":[true],"b":1.5}})",
                              R"({"id":2,"err":"Falsches Passwort."})",
                              R"({"id":3,"ok":null})",
                              R"({"id":4,"err":"Command ECHO not found"})",
                              R"({"id":5,"ok":{}})",
                          }));
}

// With no invoke handler registered, every command is answered as not found.
TEST(ConsoleHost, WithoutHandlerEveryCommandIsNotFound) {
  AppBuilder builder;
  auto result = run_console(builder, "{\"id\":1,\"cmd\":\"db_status\"}\n");
  EXPECT_EQ(result.lines, (std::vector<std::string>{R"({"id":1,"err":"Command db_status not found"})"}));
}

// Id 1 can finish only after id 2 has been answered, and the run still returns 0 with all three
// lines, so end of input waited for the worker.
TEST(ConsoleHost, TasksReplyLaterAndEndOfInputWaitsForThem) {
  std::promise<void> gate;
  auto shared = gate.get_future().share();
  AppBuilder task_builder;
  // gate is captured by reference and set on each "echo", so a second echo in the input would make
  // set_value throw std::future_error.
  task_builder.invoke_handler([shared, &gate](Invocation inv) {
    if (inv.command() == "echo") {
      inv.resolve("1");
      gate.set_value();  // the task may finish only once this later command has been answered
      return true;
    }
    // Any other command is delegated to TestHandler, which uses the same shared future as its
    // release gate.
    return TestHandler{shared}(std::move(inv));
  });
  auto result = run_console(task_builder,
                            "{\"id\":1,\"cmd\":\"task\"}\n"
                            "{\"id\":2,\"cmd\":\"echo\"}\n");
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.lines, (std::vector<std::string>{
                              R"({"id":2,"ok":1})",
                              R"({"event":"update-progress","payload":{"chunk":1}})",
                              R"({"id":1,"ok":"done"})",
                          }));
}

// The unparseable line is answered with id null, and serving continues; "tray-show" then fails
// because no tray was set up.
TEST(ConsoleHost, MalformedLinesGetAnErrorAndTheRunGoesOn) {
  AppBuilder builder;
  auto result = run_console(builder, "nonsense\n{\"id\":8,\"host\":\"tray-show\"}\n");
  EXPECT_EQ(result.lines, (std::vector<std::string>{
                              R"({"id":null,"err":"malformed line: not valid JSON"})",
                              R"({"id":8,"err":"no tray icon"})",
                          }));
}

// A NUL byte or a line over the limit is refused as a whole, and the lines after it are served.
TEST(ConsoleHost, HostileLinesAreRefusedAndServingGoesOn) {
  // release is left empty: only echo is sent, so the future is never waited on.
  AppBuilder builder;
  builder.invoke_handler(TestHandler{});
  // A complete echo command stands before the NUL, and a second one after it; neither id 1 nor id
  // 9 may be answered.
  std::string nul_line = std::string(R"({"id":1,"cmd":"echo","args":1})") + '\0' + R"( {"id":9,"cmd":"echo"})";
  // The x's alone fill kMaxLineBytes, so the wrapping JSON pushes the line over the limit.
  std::string long_line = R"({"id":2,"cmd":"echo","args":")" + std::string(kMaxLineBytes, 'x') + "\"}";
  std::string input = nul_line + "\n" + long_line + "\n" + R"({"id":3,"cmd":"echo","args":3})" + "\n";
  // The input is larger than a pipe holds: it is written while the host reads.
  auto app = builder.build(test_context());
  ASSERT_TRUE(app.ok());
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // write blocks while the pipe is full, so it has to run on its own thread while the host drains
  // the pipe.
  std::thread writer([&] {
    for (size_t done = 0; done < input.size();) {
      ssize_t n = ::write(fds[1], input.data() + done, input.size() - done);
      // On a write error the loop stops; the write end is still closed, so the host reaches end of
      // input.
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fds[1]);
  });
  std::ostringstream out;
  {
    ConsoleHost host(**app, out);
    EXPECT_EQ(host.run(fds[0]), 0);
  }
  // run returned only after end of input, which needs the writer to have closed its end, so join
  // does not wait long.
  writer.join();
  ::close(fds[0]);
  // The whole string is compared so that exactly one newline after each reply, and nothing else,
  // is checked.
  EXPECT_EQ(out.str(), R"({"id":null,"err":"malformed line: the line holds a NUL byte"})"
                       "\n"
                       R"({"id":null,"err":"malformed line: the line is longer than 67108864 bytes"})"
                       "\n"
                       R"({"id":3,"ok":3})"
                       "\n");
}

// A listener that keeps the window and tells the front end, as the application's own does.
void hide_on_close(Window& window, WindowEvent& event) {
  // Only close requests are handled; every other window event passes through untouched.
  if (event.kind() != WindowEvent::Kind::kCloseRequested) return;
  // Preventing the close keeps the window, and the emitted "tray-minimized" shows up as an event
  // line before the reply to close-window.
  event.prevent_close();
  window.hide();
  window.app().emit("tray-minimized", "null");
}

// The make_menu_item and make_menu results are dereferenced without a check; only the tray build's
// error is passed out.
Result<void> tray_setup(App& app) {
  auto menu = make_menu(
      {*make_menu_item("show", "Show", true, std::nullopt), *make_menu_item("quit", "Quit", true, std::nullopt)});
  auto tray = TrayIconBuilder()
                  .icon(app.default_window_icon())
                  .menu(*menu)
                  .on_menu_event([](AppHandle& handle, const TrayMenuEvent& e) {
                    // Showing and then focusing gives the reply {"focused":true,"visible":true}
                    // for tray-show.
                    if (e.id == "show") {
                      handle.get_window("main")->show();
                      handle.get_window("main")->set_focus();
                    }
                    // exit(0) ends the run after the reply to tray-quit, so no later line is
                    // answered.
                    if (e.id == "quit") handle.exit(0);
                  })
                  .on_tray_icon_event([](TrayIcon& icon, const TrayIconEvent& e) {
                    // Only a left-button release on a click shows the window, and it is not
                    // focused, hence "focused":false after tray-click.
                    if (e.kind == TrayIconEvent::Kind::kClick && e.button == TrayIconEvent::Button::kLeft &&
                        e.button_state == TrayIconEvent::ButtonState::kUp) {
                      icon.app().get_window("main")->show();
                    }
                  })
                  .build(app);
  // A setup error ends the run with code 1 before any line is read, as
  // FailingSetupEndsTheRunBeforeAnyLine shows.
  if (!tray.ok()) return tray.error();
  return success();
}

// Each control reply reports the "main" window's focused and visible flags after the control has
// acted.
TEST(ConsoleHost, ControlLinesDriveWindowAndTrayAndReportTheWindow) {
  AppBuilder builder;
  builder.setup(tray_setup).on_window_event(hide_on_close);
  // Trace: click shows the window unfocused; close is prevented and hides it; show makes it
  // visible and focused; quit is answered and ends the run, so id 5 gets nothing.
  auto result = run_console(builder,
                            "{\"id\":1,\"host\":\"tray-click\"}\n"
                            "{\"id\":2,\"host\":\"close-window\"}\n"
                            "{\"id\":3,\"host\":\"tray-show\"}\n"
                            "{\"id\":4,\"host\":\"tray-quit\"}\n"
                            "{\"id\":5,\"host\":\"tray-show\"}\n");
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.lines, (std::vector<std::string>{
                              R"({"id":1,"ok":{"focused":false,"visible":true}})",
                              R"({"event":"tray-minimized","payload":null})",
                              R"({"id":2,"ok":{"focused":false,"visible":false}})",
                              R"({"id":3,"ok":{"focused":true,"visible":true}})",
                              R"({"id":4,"ok":{"focused":true,"visible":true}})",
                          }));  // nothing after the quit
}

// No close listener is registered, so closing removes the only window and the run ends with 0
// after answering id 1; the command on id 2 is never served.
TEST(ConsoleHost, UnpreventedCloseRemovesTheLastWindowAndExits) {
  AppBuilder builder;
  auto result = run_console(builder, "{\"id\":1,\"host\":\"close-window\"}\n{\"id\":2,\"cmd\":\"x\"}\n");
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.lines, (std::vector<std::string>{R"({"id":1,"ok":null})"}));
}

TEST(ConsoleHost, ExitFromATaskEndsTheRunWhileInputIsStillOpen) {
  AppBuilder builder;
  builder.invoke_handler([](Invocation inv) {
    // The worker only calls exit(3) and never resolves; the code it passes becomes the return
    // value of run.
    inv.app().spawn([inv = std::make_shared<Invocation>(std::move(inv))] { inv->app().exit(3); });
    return true;
  });
  auto result = run_console(builder, "{\"id\":1,\"cmd\":\"restart\"}\n", /*close_input=*/false);
  EXPECT_EQ(result.code, 3);
  // The task ended without answering: its invocation says so rather than leave the call open.
  EXPECT_EQ(result.lines, (std::vector<std::string>{R"({"id":1,"err":"command `restart` ended without a reply"})"}));
}

TEST(ConsoleHost, FailingSetupEndsTheRunBeforeAnyLine) {
  AppBuilder builder;
  // Returning a CommandError from setup makes run return 1 and write nothing.
  builder.setup([](App&) -> Result<void> { return CommandError{"tray icon needs an RGBA icon image"}; });
  auto result = run_console(builder, "{\"id\":1,\"cmd\":\"x\"}\n");
  EXPECT_EQ(result.code, 1);
  EXPECT_TRUE(result.lines.empty());
}

}  // namespace
}  // namespace morvane::framework::console
