/*
 * Tests setup_hook, the startup step that runs on a built App with a FakeHost attached. It creates
 * the data folder, appends one start line to morvane.log, registers a DbState for finanz.sqlite
 * that is still locked and an empty UpdateState, and installs one tray icon. The fixture points
 * XDG_DATA_HOME at a nested folder inside a fresh temporary folder for each test and restores the
 * old value afterwards, so the data folder is tmp/deep/data/com.morvane.app. db_path_at_startup is
 * checked both for the path it returns and for stopping the process when the app has no
 * identifier.
 */
#include "startup/setup_hook.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "app_update/update_state.h"
#include "base/test_build.h"
#include "fake_host.h"
#include "store/db_state.h"
#include "support/temp_dir.h"

namespace morvane::startup {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

class SetupHook : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("XDG_DATA_HOME");
    // The old value is kept so that TearDown can restore it, or unset the variable when it was
    // absent.
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DATA_HOME", (tmp_ / "deep" / "data").c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  // The identifier names the data folder, and the icon is 16 by 16 with 1024 bytes, four per
  // pixel; the build is expected to succeed here.
  std::unique_ptr<framework::App> make_app(bool with_icon = true) {
    framework::AppContext context;
    context.identifier = "com.morvane.app";
    if (with_icon) context.default_window_icon = {16, 16, std::vector<uint8_t>(1024, 7)};
    return std::move(*framework::AppBuilder().build(std::move(context)));
  }
  fs::path folder() const { return tmp_ / "deep" / "data" / "com.morvane.app"; }

  TempDir tmp_;
  std::optional<std::string> saved_;
};

TEST_F(SetupHook, FirstStartMakesTheFolderLogsOnceAndLeavesTheDatabaseLocked) {
  auto app = make_app();
  startup_test::FakeHost host(*app);
  // The host is attached first, and setup_hook's tray request reaches it as "tray".
  ASSERT_TRUE(setup_hook(*app).ok());

  EXPECT_TRUE(fs::is_directory(folder()));
  // The folder exists after setup, but the database file itself is not created.
  EXPECT_FALSE(fs::exists(folder() / "finanz.sqlite"));
  std::string log = testing_support::read_file(folder() / "morvane.log");
  // A program with the test seams says so in that line; a user's build keeps it as it is.
  const std::string line =
      kTestBuild ? "] [INFO] [app] Morvane started (test build)\n" : "] [INFO] [app] Morvane started\n";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  // A single newline means that only the start line was written.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);

  auto* db = app->state().try_get<store::DbState>();
  ASSERT_NE(db, nullptr);
  // The path is set, yet get_conn fails with kLockedText right after setup.
  EXPECT_EQ(*store::active_db_path(*db), folder() / "finanz.sqlite");
  auto conn = store::get_conn(*db);
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ(conn.error().text, store::kLockedText);

  auto* update = app->state().try_get<app_update::UpdateState>();
  ASSERT_NE(update, nullptr);
  // Both update slots start empty.
  EXPECT_FALSE(**update->pending_update.lock());
  EXPECT_FALSE(**update->package_bytes.lock());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"tray"}));  // no window shown, nothing emitted
}

TEST_F(SetupHook, TrayHasTheTwoItemsAndTheTooltip) {
  auto app = make_app();
  startup_test::FakeHost host(*app);
  ASSERT_TRUE(setup_hook(*app).ok());
  ASSERT_EQ(app->tray_icons().size(), 1u);
  const auto& tray = *app->tray_icons().front();
  EXPECT_EQ(tray.tooltip(), "Morvane");
  // The tray icon reuses the window icon's pixels.
  EXPECT_EQ(tray.icon().rgba, app->context().default_window_icon.rgba);
  ASSERT_EQ(tray.menu().items.size(), 2u);
  EXPECT_EQ(tray.menu().items[0].id, "show");
  EXPECT_EQ(tray.menu().items[0].text, "Morvane öffnen");
  EXPECT_EQ(tray.menu().items[1].id, "quit");
  EXPECT_EQ(tray.menu().items[1].text, "Beenden");
  for (const auto& item : tray.menu().items) {
    EXPECT_TRUE(item.enabled);
    EXPECT_FALSE(item.accelerator);
  }
  // The icon's handlers are the application's own.
  app->tray_icons().front()->deliver_menu_event({"quit"});
  // The quit item ends up as an exit request with code 0 on the host.
  EXPECT_EQ(host.calls.back(), "exit 0");
}

// Two full starts over the same folder add one log line each and create nothing but the log, so
// the folder holds exactly one entry.
TEST_F(SetupHook, LaterStartsOnlyAppendTheLogLine) {
  for (int i = 0; i < 2; ++i) {
    auto app = make_app();
    startup_test::FakeHost host(*app);
    ASSERT_TRUE(setup_hook(*app).ok());
  }
  std::string log = testing_support::read_file(folder() / "morvane.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
}

TEST_F(SetupHook, NoWindowIconFailsTheSetup) {
  auto app = make_app(/*with_icon=*/false);
  startup_test::FakeHost host(*app);
  auto result = setup_hook(*app);
  ASSERT_FALSE(result.ok());
  // Without a window icon the tray cannot be built, and setup fails with this text.
  EXPECT_EQ(result.error().text, "tray icon needs an RGBA icon image");
}

TEST_F(SetupHook, UncreatableFolderIsIgnored) {
  // A regular file at tmp/deep makes the data folder impossible to create; setup still succeeds
  // and the database path is still computed under that folder.
  testing_support::write_file(tmp_ / "deep", "a file where the folder should be");
  auto app = make_app();
  startup_test::FakeHost host(*app);
  EXPECT_TRUE(setup_hook(*app).ok());
  EXPECT_EQ(db_path_at_startup(*app), folder() / "finanz.sqlite");
}

TEST(DbPathAtStartup, NoDataFolderStopsTheProcess) {
  // The application (and its worker threads) is made in the child: a fork taken while another
  // thread holds the sanitizer's allocator lock would hang the child's exit.
  EXPECT_EXIT(
      {
        auto app = std::move(*framework::AppBuilder().build(framework::AppContext{}));  // no identifier
        db_path_at_startup(*app);
      },
      testing::ExitedWithCode(1), "no app data dir");
}

}  // namespace
}  // namespace morvane::startup
