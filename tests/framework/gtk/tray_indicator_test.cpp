// The tray icon and the panel's watcher, on a session bus that answers at once. An indicator can
// miss a watcher that is there and never register; the test build makes the first ones deaf to
// the bus, as such an indicator is. Those are given up on and new ones made, so the watcher gets
// the icon once, from an indicator that answers for it; when every try stays deaf, the program
// stops after a few and says so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "probe_fixture.h"
#include "session_bus.h"
#include "status_notifier_watcher.h"

namespace morvane::gtk_test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kGaveUp[] = "morvane: the tray icon has not reached the panel's watcher after 4 tries";

struct DeafCase {
  const char* name;
  int deaf;         // indicators made deaf to the bus, first
  bool registered;  // whether the watcher gets the icon
};

void PrintTo(const DeafCase& c, std::ostream* os) { *os << c.name; }

class TrayIndicatorWatcher : public ProbeTest, public testing::WithParamInterface<DeafCase> {};

TEST_P(TrayIndicatorWatcher, GetsTheIconOnceFromAnIndicatorThatAnswers) {
  if (IsSkipped() || HasFatalFailure()) return;
  const DeafCase& c = GetParam();
  for (const char* dir : {"run", "home", "data", "bus"}) ::mkdir((tmp_ / dir).c_str(), 0700);
  SessionBus bus(tmp_ / "bus");
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  StatusNotifierWatcher watcher(bus.address());
  for (int i = 0; i < 100 && !watcher.ready(); ++i) ::usleep(50 * 1000);
  ASSERT_TRUE(watcher.ready());

  // The page waits until the test is done looking (the flag file), so that the program runs on.
  const auto flag = tmp_ / "done";
  testing_support::write_file(tmp_ / "script.js",
                              "for (let i = 0; i < 2400; i++) {\n"
                              "  try { await window.__MORVANE__.invoke('read_binary_file', { path: " +
                                  nlohmann::json(flag.string()).dump() +
                                  " }); break; }\n"
                                  "  catch (e) { await new Promise(r => setTimeout(r, 50)); }\n"
                                  "}\n"
                                  "return {};\n");
  const std::string command =
      "env -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u MORVANE_REAL_SESSION_BUS_ADDRESS GSETTINGS_BACKEND=memory"
      " MORVANE_TEST_DEAF_TRAY_INDICATORS=" +
      std::to_string(c.deaf) + " DBUS_SESSION_BUS_ADDRESS='" + bus.address() + "' DISPLAY=" + display_->display() +
      " HOME='" + (tmp_ / "home").string() + "' XDG_DATA_HOME='" + (tmp_ / "data").string() + "' XDG_RUNTIME_DIR='" +
      (tmp_ / "run").string() + "' timeout 120 '" MORVANE_GTK_PROBE "' --script '" + (tmp_ / "script.js").string() +
      "' 2>&1";
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);

  std::string line, output;
  std::vector<RegisteredItem> items;
  if (c.registered) {
    for (int i = 0; i < 1200 && items.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      items = watcher.items();
    }
    ASSERT_FALSE(items.empty()) << "the tray icon never registered";
    EXPECT_EQ(item_title(bus.address(), items[0]), "Morvane");
  } else {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (output.find(kGaveUp) == std::string::npos && read_line(out, deadline, &line)) output += line + "\n";
    EXPECT_NE(output.find(kGaveUp), std::string::npos) << output;
  }

  testing_support::write_file(flag, "");
  while (read_line(out, Clock::now() + std::chrono::seconds(60), &line)) output += line + "\n";
  const int status = ::pclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  // Nothing registered late, neither an indicator given up on nor another try.
  EXPECT_EQ(watcher.items().size(), c.registered ? 1u : 0u) << output;
  if (c.registered) {
    EXPECT_EQ(output.find(kGaveUp), std::string::npos) << output;
  }
}

INSTANTIATE_TEST_SUITE_P(All, TrayIndicatorWatcher,
                         testing::Values(DeafCase{"EveryIndicatorHears", 0, true}, DeafCase{"TheFirstIsDeaf", 1, true},
                                         DeafCase{"AllButTheLastAreDeaf", 3, true},
                                         DeafCase{"EveryTryIsDeaf", 4, false}),
                         [](const testing::TestParamInfo<DeafCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::gtk_test
