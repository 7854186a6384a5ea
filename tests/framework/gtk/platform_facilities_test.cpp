// The platform facilities from a page of the real WebKitGTK host under Xvfb: native dialogs
// answered by the probe, the file commands inside and outside what the user picked, autostart in
// a temporary home folder, and a notification to a notification service on a private bus.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "notification_service.h"
#include "probe_fixture.h"
#include "session_bus.h"

namespace morvane::gtk_test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// result comes from the last "morvane-probe " line, dialogs from every "morvane-dialog " line, and
// output is stdout and stderr together.
struct ProbeRun {
  json result;
  std::vector<json> dialogs;  // as the probe saw them, in order
  std::string output;
};

class PlatformFacilities : public ProbeTest {
 protected:
  void SetUp() override {
    ProbeTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // These folders are where probe() points XDG_RUNTIME_DIR, HOME and XDG_DATA_HOME; the runtime
    // folder must be 0700, and mkdir's result is not checked.
    for (const char* dir : {"run", "home", "data"}) ::mkdir((tmp_ / dir).c_str(), 0700);
  }

  // bus defaults to "disabled:", so the probe has no session bus unless a test passes an address.
  ProbeRun probe(const std::string& script, const std::vector<std::string>& answers = {},
                 const std::string& bus = "disabled:") {
    std::string answers_arg;
    // Answers go one per line into tmp_/answers and reach the probe through --dialog-answers; with
    // no answers the flag is left off, and every dialog is then cancelled.
    if (!answers.empty()) {
      std::string lines;
      for (const auto& a : answers) lines += a + "\n";
      testing_support::write_file(tmp_ / "answers", lines);
      answers_arg = " --dialog-answers '" + (tmp_ / "answers").string() + "'";
    }
    // Nothing of the machine's own session: a private home, data and runtime folder, and no bus
    // unless the test brings one.
    const std::string env =
        "env -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME NO_AT_BRIDGE=1 GTK_A11Y=none GTK_USE_PORTAL=0 "
        "GSETTINGS_BACKEND=memory"
        " DBUS_SESSION_BUS_ADDRESS='" +
        bus + "' DISPLAY=" + display_->display() + " HOME='" + (tmp_ / "home").string() + "' XDG_DATA_HOME='" +
        (tmp_ / "data").string() + "' XDG_RUNTIME_DIR='" + (tmp_ / "run").string() + "'";
    // timeout ends a hung probe after 120 s with a non-zero status, so the run fails instead of
    // hanging; 2>&1 puts the probe's errors into run.output.
    const std::string command = env + " timeout 120 '" MORVANE_GTK_PROBE "' --script '" MORVANE_GTK_SCRIPTS "/" +
                                script + "'" + answers_arg + " 2>&1";
    ProbeRun run;
    int status = 0;
    run.output = shell_output(command, &status);
    // A failed exit is only an EXPECT, so the output is still parsed and shown.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.output;
    std::stringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
      // 14 and 15 are the lengths of "morvane-probe " and "morvane-dialog ". If there are several
      // result lines, the last one wins; a malformed line throws out of json::parse.
      if (line.starts_with("morvane-probe ")) run.result = json::parse(line.substr(14));
      if (line.starts_with("morvane-dialog ")) run.dialogs.push_back(json::parse(line.substr(15)));
    }
    if (run.result.is_null()) ADD_FAILURE() << "no probe result in:\n" << run.output;
    return run;
  }
};

// The answers are used in dialog order: the open dialog is cancelled, the folder dialog picks
// `picked`, the save dialog picks exports/konto.csv and the message is confirmed with ok.
TEST_F(PlatformFacilities, DialogsPickWhatTheFileCommandsMayReach) {
  const fs::path picked = tmp_ / "picked";
  const fs::path exports = tmp_ / "exports";
  fs::create_directories(picked);
  fs::create_directories(exports);
  ProbeRun run =
      probe("dialogs.js", {"cancel", "pick " + picked.string(), "pick " + (exports / "konto.csv").string(), "ok"});
  const json& r = run.result;

  // An ASSERT, so the indexing below stays in range.
  ASSERT_EQ(run.dialogs.size(), 4u) << run.output;
  EXPECT_EQ(run.dialogs[0], json({{"kind", "open"}, {"title", "Kontoauszug wählen"}}));
  EXPECT_EQ(run.dialogs[1]["kind"], "folder");
  EXPECT_EQ(run.dialogs[2]["kind"], "save");
  EXPECT_EQ(run.dialogs[3]["kind"], "message");

  EXPECT_EQ(r["cancelled"], json({{"ok", nullptr}}));
  EXPECT_EQ(r["folder"], json({{"ok", picked.string()}}));
  EXPECT_EQ(r["made"], json({{"ok", nullptr}}));
  EXPECT_EQ(r["written"], json({{"ok", nullptr}})) << r["written"];
  EXPECT_EQ(r["read"]["ok"]["bytes"], json::array({0, 1, 2, 127, 128, 255})) << r["read"];
  // The length is given explicitly because the bytes include a zero.
  EXPECT_EQ(testing_support::read_file(picked / "sub" / "bericht.bin"), std::string("\0\1\2\x7f\x80\xff", 6));
  EXPECT_EQ(r["readText"], json({{"ok", "Grüße\n"}}));
  const json listing = {{{"isDirectory", false}, {"isFile", true}, {"isSymlink", false}, {"name", "notiz.txt"}},
                        {{"isDirectory", true}, {"isFile", false}, {"isSymlink", false}, {"name", "sub"}}};
  EXPECT_EQ(r["listing"]["ok"], listing);

  // Reads and writes outside the picked folder, and beside the saved file, must all be refused
  // with "is not allowed" in the error.
  for (const char* refused : {"outsideRead", "outsideWrite", "besideSaved"}) {
    ASSERT_TRUE(r[refused]["err"].is_string()) << refused << ": " << r[refused];
    EXPECT_NE(r[refused]["err"].get<std::string>().find("is not allowed"), std::string::npos) << r[refused];
  }
  EXPECT_FALSE(fs::exists(tmp_ / "daneben.txt"));
  EXPECT_EQ(r["saved"], json({{"ok", (exports / "konto.csv").string()}}));
  EXPECT_EQ(r["savedWrite"], json({{"ok", nullptr}}));
  EXPECT_EQ(testing_support::read_file(exports / "konto.csv"), "a;b\n");
  // The save writes exactly the chosen file and leaves no backup beside it.
  EXPECT_FALSE(fs::exists(exports / "konto.csv.bak"));
  EXPECT_EQ(r["message"], json({{"ok", true}}));
}

TEST_F(PlatformFacilities, AutostartWritesAndRemovesTheUsersEntry) {
  // XDG_CONFIG_HOME is unset for the probe, so the config folder falls back to HOME/.config inside
  // tmp_.
  const fs::path entry = tmp_ / "home" / ".config" / "autostart" / "com.morvane.app.desktop";
  EXPECT_EQ(probe("autostart_enable.js").result, json({{"before", false}, {"after", true}}));
  const std::string text = testing_support::read_file(entry);
  EXPECT_NE(text.find("[Desktop Entry]\nType=Application\nName=Morvane\n"), std::string::npos) << text;
  // The Exec line must name the running executable, here the probe binary.
  EXPECT_NE(text.find("\nExec=" MORVANE_GTK_PROBE "\n"), std::string::npos) << text;
  EXPECT_EQ(probe("autostart_disable.js").result, json({{"before", true}, {"after", false}}));
  EXPECT_FALSE(fs::exists(entry));
}

TEST_F(PlatformFacilities, NotificationsReachTheSessionsNotificationService) {
  ::mkdir((tmp_ / "bus").c_str(), 0700);
  SessionBus bus(tmp_ / "bus");
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  NotificationService service(bus.address());
  // Waits up to 100 × 50 ms = 5 s for the service to own its name.
  for (int i = 0; i < 100 && !service.ready(); ++i) ::usleep(50 * 1000);
  ASSERT_TRUE(service.ready());

  // Passes the private bus instead of "disabled:", so the notification can only reach this
  // service.
  ProbeRun run = probe("notification.js", {}, bus.address());
  EXPECT_EQ(run.result, json({{"granted", true}, {"sent", {{"ok", nullptr}}}})) << run.output;
  const auto received = service.received();
  // Exactly one Notify call is expected for the one notification sent.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].app_name, "Morvane");
  EXPECT_EQ(received[0].summary, "Erinnerung");
  EXPECT_EQ(received[0].body, "Miete überweisen");
  EXPECT_EQ(received[0].app_icon, "com.morvane.app");
  EXPECT_EQ(received[0].desktop_entry, "com.morvane.app");
}

TEST_F(PlatformFacilities, TheWindowAnswersItsQueriesAndTheRestIsRefusedOrNotSupported) {
  const json r = probe("queries.js").result;
  const json& w = r["window"];
  EXPECT_EQ(w["title"], json({{"ok", "Morvane"}}));
  // The window and webview sizes must both be 1280×820.
  EXPECT_EQ(w["inner_size"], json({{"ok", {{"height", 820}, {"width", 1280}}}}));
  EXPECT_EQ(w["scale_factor"], json({{"ok", 1}}));
  EXPECT_EQ(w["is_visible"], json({{"ok", true}}));
  EXPECT_EQ(w["is_resizable"], json({{"ok", true}}));
  EXPECT_EQ(w["is_maximizable"], json({{"ok", true}}));
  EXPECT_EQ(w["is_fullscreen"], json({{"ok", false}}));
  EXPECT_EQ(w["get_all_windows"], json({{"ok", {"main"}}}));
  EXPECT_EQ(r["monitorCount"], 1);
  EXPECT_EQ(r["otherWindow"], json({{"err", "window `settings` not found"}}));
  EXPECT_EQ(r["webviews"], json({{"ok", {{{"label", "main"}, {"windowLabel", "main"}}}}}));
  EXPECT_EQ(r["webviewSize"], json({{"ok", {{"height", 820}, {"width", 1280}}}}));
  EXPECT_EQ(r["app"], json({{{"ok", "Morvane"}}, {{"ok", "1.0.3"}}, {{"ok", "com.morvane.app"}}}));
  // The last three calls must be refused with these exact messages: one not supported on this
  // system, two denied by the ACL.
  EXPECT_EQ(r["menu"], json({{"err", "Command plugin:menu|new is not supported on this system"}}));
  EXPECT_EQ(r["close"], json({{"err", "Command plugin:window|close not allowed by ACL"}}));
  EXPECT_EQ(r["updater"], json({{"err", "Command plugin:updater|check not allowed by ACL"}}));
}

}  // namespace
}  // namespace morvane::gtk_test
