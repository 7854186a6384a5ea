// The desktop host in a real WebKitGTK under Xvfb: the probe build of the program loads the start
// page through the morvane: scheme and reports what the page saw.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "xvfb_display.h"

namespace morvane::gtk_test {
namespace {

using nlohmann::json;

class GtkHost : public testing::Test {
 protected:
  void SetUp() override {
    auto xvfb = XvfbDisplay::find_xvfb();
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed";
    display_ = std::make_unique<XvfbDisplay>(*xvfb);
    ASSERT_TRUE(display_->ok()) << "Xvfb did not start";
    ::mkdir((tmp_ / "run").c_str(), 0700);
  }

  // Runs the probe with `script` after load (and the splash watcher before the page's scripts);
  // returns what the script returned.
  json probe(const std::string& script) {
    std::string scripts = MORVANE_GTK_SCRIPTS;
    std::string command = environment() + " timeout 120 '" MORVANE_GTK_PROBE "' --start-script '" + scripts +
                          "/splash_watch.js' --window-control --script '" + scripts + "/" + script + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    const std::string marker = "morvane-probe ";
    size_t at = output.find(marker);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no probe result in:\n" << output;
      return json();
    }
    size_t end = output.find('\n', at);
    return json::parse(output.substr(at + marker.size(), end - at - marker.size()));
  }

  // No session bus and no accessibility bus: nothing the program starts may outlive the test.
  std::string environment() const {
    return "env -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1 GTK_A11Y=none DISPLAY=" +
           display_->display() + " XDG_DATA_HOME='" + (tmp_ / "data").string() + "' XDG_RUNTIME_DIR='" +
           (tmp_ / "run").string() + "'";
  }

  testing_support::TempDir tmp_;
  std::unique_ptr<XvfbDisplay> display_;
};

TEST_F(GtkHost, StartPageShowsTheSplashAndCommandsGetTheirReplies) {
  json r = probe("start_page.js");
  EXPECT_EQ(r["origin"], "morvane://localhost");
  const json& splash = r["splash"];
  ASSERT_TRUE(splash.is_object()) << r.dump();
  EXPECT_EQ(splash["title"], "Morvane");
  EXPECT_EQ(splash["subtitle"], "Dein persönlicher Finanzmanager");
  EXPECT_EQ(splash["icon"], "/morvane-icon.png");
  EXPECT_EQ(splash["background"], "rgb(250, 250, 249)");  // the ivory theme by default
  EXPECT_EQ(splash["titleColor"], "rgb(24, 24, 27)");
  EXPECT_GT(splash["height"].get<int>(), 0);
  EXPECT_EQ(r["inner"], json::array({1280, 820}));
  EXPECT_EQ(r["iconType"], "image/png");
  EXPECT_GT(r["iconBytes"].get<int>(), 0);
  EXPECT_TRUE(r["known"]["ok"].is_string()) << r["known"];  // app_platform's name
  EXPECT_EQ(r["unknown"], json({{"err", "Command no_such_command not found"}}));
}

TEST_F(GtkHost, ThePolicyHeaderIsEnforced) {
  json r = probe("policy.js");
  const std::string policy = r["policy"].get<std::string>();
  EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval' 'sha256-"), std::string::npos) << policy;
  EXPECT_NE(policy.find("style-src 'self' 'unsafe-inline';"), std::string::npos) << policy;
  EXPECT_TRUE(r["cssPolicy"].is_null());
  EXPECT_EQ(r["cssType"], "text/css");
  // The page's own inline script carries its hash and ran (it painted the theme); one without
  // does not run, and neither do eval and the Function constructor.
  EXPECT_EQ(r["themedBackground"], "rgb(250, 250, 249)");
  EXPECT_EQ(r["inlineRan"], false);
  EXPECT_EQ(r["evalRefused"], true);
  EXPECT_EQ(r["functionRefused"], true);
  EXPECT_FALSE(r["violations"].empty());
}

TEST_F(GtkHost, OtherOriginsAreNeverShown) {
  json r = probe("navigation.js");
  EXPECT_EQ(r["href"], "morvane://localhost/index.html");
  EXPECT_EQ(r["opened"], false);
}

TEST_F(GtkHost, CloseRequestsHideTheWindowAndTellThePage) {
  json r = probe("close_request.js");
  const json minimized = {{"event", "tray-minimized"}, {"payload", nullptr}};
  EXPECT_EQ(r["events"], json::array({minimized, minimized}));        // one event per close request
  EXPECT_TRUE(r["afterwards"]["ok"].is_string()) << r["afterwards"];  // the application runs on
}

// The program itself, started as a user would: `morvane` hands over to `morvane-desktop`, which
// runs the setup (its log line) and keeps running with its window until it is told to stop.
TEST_F(GtkHost, TheProgramHandsDesktopStartsToTheDesktopExecutable) {
  std::string command = environment() + " '" MORVANE_EXE "' > '" + (tmp_ / "out").string() + "' 2>&1 & echo $!";
  FILE* pipe = ::popen(command.c_str(), "r");
  int pid = 0;
  ASSERT_EQ(std::fscanf(pipe, "%d", &pid), 1);
  ::pclose(pipe);
  const auto log = tmp_ / "data" / "com.morvane.app" / "morvane.log";
  for (int i = 0; i < 600 && !std::filesystem::exists(log); ++i) ::usleep(100 * 1000);
  std::string comm = testing_support::read_file("/proc/" + std::to_string(pid) + "/comm");
  ::kill(pid, SIGTERM);
  EXPECT_NE(testing_support::read_file(log).find("[INFO] [app] Morvane started"), std::string::npos)
      << testing_support::read_file(tmp_ / "out");
  EXPECT_EQ(comm, "morvane-desktop\n");
}

// A second start of the program while one runs on the same data folder: the running one brings
// its window to the front and answers, and the second ends without a window (or a setup) of its own.
TEST_F(GtkHost, ASecondStartShowsTheRunningWindowInsteadOfASecondOne) {
  std::string command = environment() + " '" MORVANE_EXE "' > '" + (tmp_ / "first").string() + "' 2>&1 & echo $!";
  FILE* pipe = ::popen(command.c_str(), "r");
  int first = 0;
  ASSERT_EQ(std::fscanf(pipe, "%d", &first), 1);
  ::pclose(pipe);
  const auto log = tmp_ / "data" / "com.morvane.app" / "morvane.log";
  for (int i = 0; i < 600 && !std::filesystem::exists(log); ++i) ::usleep(100 * 1000);

  FILE* second = ::popen((environment() + " timeout 60 '" MORVANE_EXE "' 2>&1").c_str(), "r");
  std::string output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, second)) > 0;) output.append(buffer, n);
  int status = ::pclose(second);
  bool first_runs_on = ::kill(first, 0) == 0;
  ::kill(first, SIGTERM);

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("Morvane is already running; its window has been brought to the front"), std::string::npos)
      << output;
  EXPECT_TRUE(first_runs_on);
  std::string text = testing_support::read_file(log);
  size_t starts = 0;
  for (size_t at = 0; (at = text.find("Morvane started", at)) != std::string::npos; ++at) ++starts;
  EXPECT_EQ(starts, 1u);
}

}  // namespace
}  // namespace morvane::gtk_test
