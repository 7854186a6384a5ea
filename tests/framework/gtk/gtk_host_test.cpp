// The desktop host in a real WebKitGTK under Xvfb: the probe build of the program loads the start
// page through the morvane: scheme and reports what the page saw.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "probe_fixture.h"

namespace morvane::gtk_test {
namespace {

using nlohmann::json;

// The programs of both fixtures run with a runtime folder of their own, and with no session bus
// and no accessibility bus: nothing they start may outlive the test.
template <class Display>
class ProgramTest : public Display {
 protected:
  void SetUp() override {
    Display::SetUp();
    if (this->IsSkipped() || this->HasFatalFailure()) return;
    ::mkdir((this->tmp_ / "run").c_str(), 0700);
  }

  std::string environment() const {
    return "env -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1 GTK_A11Y=none DISPLAY=" +
           this->display_->display() + " XDG_DATA_HOME='" + (this->tmp_ / "data").string() + "' XDG_RUNTIME_DIR='" +
           (this->tmp_ / "run").string() + "'";
  }
};

class GtkHost : public ProgramTest<ProbeTest> {
 protected:
  // Runs the probe with `script` after load (and the splash watcher before the page's scripts);
  // returns what the script returned.
  json probe(const std::string& script) {
    std::string scripts = MORVANE_GTK_SCRIPTS;
    std::string command = environment() + " timeout 120 '" MORVANE_GTK_PROBE "' --start-script '" + scripts +
                          "/splash_watch.js' --window-control --script '" + scripts + "/" + script + "' 2>&1";
    int status = 0;
    std::string output = shell_output(command, &status);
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
};

// The program itself, as a user starts it; it needs no test seam.
class DesktopProgram : public ProgramTest<DisplayTest> {
 protected:
  // Starts the program in the background, its output into `out`, and waits (up to a minute)
  // for its log file. Returns the process id.
  int start_program(const std::string& out) {
    std::string command = environment() + " '" MORVANE_EXE "' > '" + (tmp_ / out).string() + "' 2>&1 & echo $!";
    int status = 0;
    int pid = std::atoi(shell_output(command, &status).c_str());
    for (int i = 0; i < 600 && !std::filesystem::exists(log_file()); ++i) ::usleep(100 * 1000);
    return pid;
  }
  std::filesystem::path log_file() const { return tmp_ / "data" / "com.morvane.app" / "morvane.log"; }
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

// A script whose own result WebKit cannot hand back: the report the page sent as a message
// stands; without one the probe says why there is none, and a page that loads again ends the
// run at once rather than leaving it waiting for a reply that cannot come.
TEST_F(GtkHost, TheProbeKeepsTheReportWhenTheScriptsResultIsLost) {
  const struct {
    const char* script;
    int exit_code;
    const char* printed;
  } cases[] = {
      {"window.webkit.messageHandlers.morvaneProbe.postMessage('report:' + JSON.stringify({ sent: 'by message' }));\n"
       "return () => 1;",
       0, "morvane-probe {\"sent\":\"by message\"}\n"},
      {"return () => 1;", 1, "morvane-probe-error the script: Unsupported result type"},
      {"setTimeout(() => location.reload(), 100);\nawait new Promise(() => {});", 1,
       "morvane-probe-error the script: the page the step ran in is gone; the page loaded again "
       "(morvane://localhost/index.html)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    testing_support::write_file(tmp_ / "lost.js", c.script);
    int status = 0;
    std::string output =
        shell_output(environment() + " timeout 120 '" MORVANE_GTK_PROBE "' --window-control --script '" +
                         (tmp_ / "lost.js").string() + "' 2>&1",
                     &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exit_code) << output;
    EXPECT_NE(output.find(c.printed), std::string::npos) << output;
  }
}

// The program itself, started as a user would: `morvane` hands over to `morvane-desktop`, which
// runs the setup (its log line) and keeps running with its window until it is told to stop.
TEST_F(DesktopProgram, HandsDesktopStartsToTheDesktopExecutable) {
  int pid = start_program("out");
  ASSERT_GT(pid, 0);
  const auto log = log_file();
  std::string comm = testing_support::read_file("/proc/" + std::to_string(pid) + "/comm");
  ::kill(pid, SIGTERM);
  EXPECT_NE(testing_support::read_file(log).find("[INFO] [app] Morvane started"), std::string::npos)
      << testing_support::read_file(tmp_ / "out");
  EXPECT_EQ(comm, "morvane-desktop\n");
}

// A second start of the program while one runs on the same data folder: the running one brings
// its window to the front and answers, and the second ends without a window (or a setup) of its own.
TEST_F(DesktopProgram, ASecondStartShowsTheRunningWindowInsteadOfASecondOne) {
  int first = start_program("first");
  ASSERT_GT(first, 0);
  const auto log = log_file();

  int status = 0;
  std::string output = shell_output(environment() + " timeout 60 '" MORVANE_EXE "' 2>&1", &status);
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
