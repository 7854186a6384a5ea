// The desktop host with a session bus that accepts connections and answers nothing at first: the
// window paints and takes commands all the same, and once the bus answers, the tray icon
// registers with the panel's watcher and notifications reach the notification service. The
// program runs behind a stand-in for the bus's address meanwhile, which it was started with (it
// never writes its environment), and the programs it starts get the bus's own address.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "bus_service.h"
#include "held_bus.h"
#include "notification_service.h"
#include "probe_fixture.h"
#include "session_bus.h"
#include "status_notifier_watcher.h"

namespace morvane::gtk_test {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A program that waited for the held bus would never paint. The bound only has to leave time for
// the release to reach the program before its gate gives up on the bus (kGiveUp, 25 s after it
// started): 20 s, more than a first paint takes beside a whole CI run.
constexpr auto kFirstPaintBound = std::chrono::seconds(20);

// Runs in the page after the first paint: commands while the bus is silent (one starts the URL
// handler), then waits until the test has seen the tray icon registered (the flag file), and
// sends one notification.
std::string page_script(const std::filesystem::path& flag) {
  return "const bridge = window.__MORVANE__;\n"
         "const platform = await bridge.invoke('app_platform', {});\n"
         "let opened;\n"
         "try { opened = { ok: await bridge.invoke('open_external_url', { url: 'https://example.invalid/' }) }; }\n"
         "catch (e) { opened = { err: e }; }\n"
         "for (let i = 0; i < 1200; i++) {\n"
         "  try { await bridge.invoke('read_binary_file', { path: " +
         json(flag.string()).dump() +
         " }); break; }\n"
         "  catch (e) { await new Promise(r => setTimeout(r, 50)); }\n"
         "}\n"
         "let sent;\n"
         "try { sent = { ok: await bridge.invoke('plugin:notification|notify',\n"
         "    { options: { title: 'Erinnerung', body: 'Miete überweisen' } }) }; }\n"
         "catch (e) { sent = { err: e }; }\n"
         "return { platform, opened, sent };\n";
}

// A URL handler that writes down the session bus it got, and the one in the environment the
// program that started it was itself started with.
void write_url_handler(const std::filesystem::path& bin, const std::filesystem::path& report) {
  const auto script = bin / "xdg-open";
  testing_support::write_file(
      script,
      "#!/bin/sh\n{ echo \"child=${DBUS_SESSION_BUS_ADDRESS-unset}\"\n"
      "  echo \"child_real=${MORVANE_REAL_SESSION_BUS_ADDRESS-unset}\"\n"
      "  tr '\\0' '\\n' < /proc/$PPID/environ | sed -n 's/^DBUS_SESSION_BUS_ADDRESS=/program=/p;"
      " s/^MORVANE_REAL_SESSION_BUS_ADDRESS=/program_real=/p'\n"
      "} > '" +
          report.string() + ".part' && mv '" + report.string() + ".part' '" + report.string() + "'\n");
  ::chmod(script.c_str(), 0755);
}

// The report's lines as name=value.
std::map<std::string, std::string> report_lines(const std::filesystem::path& report) {
  std::map<std::string, std::string> values;
  std::stringstream lines(testing_support::read_file(report));
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

class LateSessionBus : public ProbeTest {};

TEST_F(LateSessionBus, TheWindowPaintsWithoutItAndGainsTrayAndNotificationsWhenItAnswers) {
  if (IsSkipped() || HasFatalFailure()) return;
  for (const char* dir : {"run", "home", "data", "bus", "held", "bin"}) ::mkdir((tmp_ / dir).c_str(), 0700);
  SessionBus bus(tmp_ / "bus");
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  StatusNotifierWatcher watcher(bus.address());
  NotificationService notifications(bus.address());
  for (int i = 0; i < 100 && !(watcher.ready() && notifications.ready()); ++i) ::usleep(50 * 1000);
  ASSERT_TRUE(watcher.ready() && notifications.ready());
  HeldBus held(tmp_ / "held", bus.address());
  ASSERT_TRUE(held.ok());

  const auto flag = tmp_ / "tray-seen";
  const auto handler_report = tmp_ / "url-handler";
  testing_support::write_file(tmp_ / "script.js", page_script(flag));
  write_url_handler(tmp_ / "bin", handler_report);
  // The accessibility bridge stays on: it asks the session bus as GTK starts.
  const std::string command =
      "env -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u MORVANE_REAL_SESSION_BUS_ADDRESS GSETTINGS_BACKEND=memory"
      " PATH='" +
      (tmp_ / "bin").string() + "':\"$PATH\" DBUS_SESSION_BUS_ADDRESS='" + held.address() +
      "' DISPLAY=" + display_->display() + " HOME='" + (tmp_ / "home").string() + "' XDG_DATA_HOME='" +
      (tmp_ / "data").string() + "' XDG_RUNTIME_DIR='" + (tmp_ / "run").string() +
      "' timeout 120 '" MORVANE_GTK_PROBE "' --first-paint --script '" + (tmp_ / "script.js").string() + "' 2>&1";
  const auto started = Clock::now();
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);

  std::string line, output;
  bool painted = false;
  while (read_line(out, started + kFirstPaintBound, &line)) {
    output += line + "\n";
    if (line.starts_with("morvane-first-paint ")) {
      painted = true;
      break;
    }
  }
  EXPECT_TRUE(painted) << "no first paint within " << kFirstPaintBound.count() << " s:\n" << output;
  EXPECT_GE(held.accepted(), 1) << "the program never reached for the bus";
  for (int i = 0; i < 600 && !std::filesystem::exists(handler_report); ++i) ::usleep(50 * 1000);
  EXPECT_FALSE(held.answered());
  const auto seen = report_lines(handler_report);
  EXPECT_EQ(seen.count("child") ? seen.at("child") : "no URL handler ran", held.address());
  EXPECT_EQ(seen.count("child_real") ? seen.at("child_real") : "", "unset");
  const std::string stand_in = seen.count("program") ? seen.at("program") : "";
  EXPECT_TRUE(stand_in.starts_with("unix:path=" + (tmp_ / "run" / "morvane-bus-").string())) << stand_in;
  EXPECT_EQ(seen.count("program_real") ? seen.at("program_real") : "", held.address());

  held.release();
  std::vector<RegisteredItem> items;
  for (int i = 0; i < 600 && items.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    items = watcher.items();
  }
  if (!items.empty()) {
    EXPECT_EQ(item_title(bus.address(), items[0]), "Morvane");
  }

  // Without a tray icon too, so that the program's own account of it can be shown.
  testing_support::write_file(flag, "");
  while (read_line(out, Clock::now() + std::chrono::seconds(60), &line)) output += line + "\n";
  const int status = ::pclose(out);
  ASSERT_EQ(items.size(), 1u) << "the tray icon never registered once the bus answered:\n" << output;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  json result;
  for (size_t at = output.find("morvane-probe "); at != std::string::npos; at = std::string::npos)
    result = json::parse(output.substr(at + 14, output.find('\n', at) - at - 14));
  EXPECT_EQ(result["sent"], json({{"ok", nullptr}})) << output;
  EXPECT_EQ(result["opened"], json({{"ok", nullptr}})) << output;
  // The stand-in went with the program.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(stand_in.substr(std::min<size_t>(10, stand_in.size())))))
      << stand_in;
  for (const auto& entry : std::filesystem::directory_iterator(tmp_ / "run")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("morvane-bus-")) << entry.path();
  }
  EXPECT_TRUE(result["platform"].is_string()) << output;
  const auto received = notifications.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].summary, "Erinnerung");
}

}  // namespace
}  // namespace morvane::gtk_test
