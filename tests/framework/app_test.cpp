/*
 * Tests the application framework: the builder that registers plugins, window listeners and an
 * invoke handler, the built app that delivers window events and command invocations, tray icons,
 * menus, and the app data folder. Invocations are checked against the capability allow list in the
 * context passed to build. Framework commands never reach the user handler; it sees only the app's
 * own commands. Replies arrive through a ReplySink as resolve or reject calls.
 */
#include "framework/app.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/temp_dir.h"

namespace morvane::framework {
namespace {

// build keeps plugins in the order they were registered and fails when a name appears twice.
TEST(AppBuilder, KeepsPluginsInOrderAndRefusesATwice) {
  AppBuilder builder;
  builder.plugin("dialog").plugin("fs").plugin("updater");
  auto app = builder.build(AppContext{});
  ASSERT_TRUE(app.ok());
  EXPECT_EQ((*app)->plugins(), (std::vector<std::string>{"dialog", "fs", "updater"}));

  AppBuilder twice;
  twice.plugin("fs").plugin("fs");
  auto refused = twice.build(AppContext{});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text, "plugin `fs` is registered twice");
}

// Listeners run in the order they were registered and share one event object, so the flag set by
// the second listener is visible to the caller afterwards.
TEST(AppBuilder, WindowEventsReachEveryListenerInOrder) {
  std::vector<int> calls;
  AppBuilder builder;
  builder.on_window_event([&calls](Window&, WindowEvent&) { calls.push_back(1); });
  builder.on_window_event([&calls](Window&, WindowEvent& e) {
    calls.push_back(2);
    e.prevent_close();
  });
  auto app = builder.build(AppContext{});
  // A minimal window whose actions all report success, with app() pointing back at the built app.
  struct NoWindow : Window {
    App* owner;
    std::string name = "main";
    const std::string& label() const override { return name; }
    AppHandle& app() override { return *owner; }
    bool show() override { return true; }
    bool hide() override { return true; }
    bool set_focus() override { return true; }
  } window;
  window.owner = app->get();
  WindowEvent close(WindowEvent::Kind::kCloseRequested);
  (*app)->deliver_window_event(window, close);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_TRUE(close.close_prevented());
}

// Records each reply as a line prefixed with "ok" or "err", so order and kind can be compared.
struct Answers : ReplySink {
  std::vector<std::string> lines;
  void resolve(std::string text) override { lines.push_back("ok " + text); }
  void reject(std::string text) override { lines.push_back("err " + text); }
};

// Commands with the plugin prefix are checked against the allow list. One that is missing is
// rejected as not allowed. One that is allowed but that no facility serves is rejected as not
// supported. deliver_invocation still returns true for both, since the reply went to the sink.
TEST(App, FrameworkCommandsPassTheAllowListAndNeverReachTheHandler) {
  AppContext context;
  const GrantEntry main_local{{"main"}, {}, std::nullopt, ExecutionContext::kLocal};
  context.capability.allowed = {{"plugin:window|title", {main_local}}};
  std::vector<std::string> handled;
  AppBuilder builder;
  builder.invoke_handler([&handled](Invocation inv) {
    handled.push_back(inv.command());
    inv.resolve("null");
    return true;
  });
  auto app = builder.build(std::move(context));
  auto sink = std::make_shared<Answers>();
  const Caller main{"main", "main", true};
  // Rejection texts arrive as JSON strings, hence the quotes inside the expected lines.
  EXPECT_TRUE((*app)->deliver_invocation(Invocation("plugin:updater|check", Payload{}, sink, app->get(), main)));
  // Allowed, but no facility serves it on this host.
  EXPECT_TRUE((*app)->deliver_invocation(Invocation("plugin:window|title", Payload{}, sink, app->get(), main)));
  EXPECT_EQ(sink->lines,
            (std::vector<std::string>{"err \"Command plugin:updater|check not allowed by ACL\"",
                                      "err \"Command plugin:window|title is not supported on this system\""}));
  // An app command goes to the handler, the only one it ever records.
  EXPECT_TRUE((*app)->deliver_invocation(Invocation("update_install", Payload{}, sink, app->get())));
  EXPECT_EQ(handled, (std::vector<std::string>{"update_install"}));
}

// A missing icon and a 2x2 image holding 3 bytes instead of the 2*2*4 = 16 that RGBA needs are
// both refused with the same text, and neither leaves a tray icon behind.
TEST(TrayIconBuilder, NeedsAnRgbaImage) {
  AppBuilder builder;
  auto app = builder.build(AppContext{});
  Icon bad{2, 2, std::vector<uint8_t>(3)};
  for (const Icon* icon : {static_cast<const Icon*>(nullptr), static_cast<const Icon*>(&bad)}) {
    auto tray = TrayIconBuilder().icon(icon).build(**app);
    ASSERT_FALSE(tray.ok());
    EXPECT_EQ(tray.error().text, "tray icon needs an RGBA icon image");
  }
  EXPECT_TRUE((*app)->tray_icons().empty());
  // A 1x1 image needs exactly 4 bytes, which this one has.
  Icon good{1, 1, {1, 2, 3, 4}};
  auto tray = TrayIconBuilder().icon(&good).tooltip("T").build(**app);
  ASSERT_TRUE(tray.ok());
  EXPECT_EQ((*tray)->tooltip(), "T");
  EXPECT_EQ((*app)->tray_icons().size(), 1u);
}

// An empty id or an empty text is refused for an item, and make_menu refuses the same id appearing
// twice.
TEST(Menu, ItemsNeedIdAndTextAndDistinctIds) {
  EXPECT_FALSE(make_menu_item("", "x", true, std::nullopt).ok());
  EXPECT_FALSE(make_menu_item("x", "", true, std::nullopt).ok());
  auto a = *make_menu_item("show", "Morvane öffnen", true, std::nullopt);
  auto menu = make_menu({a, a});
  ASSERT_FALSE(menu.ok());
  EXPECT_EQ(menu.error().text, "menu item id `show` is used twice");
}

// Saves XDG_DATA_HOME and HOME before each test and restores them afterwards, unsetting any that
// were unset before, so changed variables do not leak into other tests.
class DataDir : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The variables are set after build, so app_data_dir reads the environment each time it is called,
// not when the app is built.
TEST_F(DataDir, XdgDataHomeFirstThenHome) {
  AppContext context;
  context.identifier = "com.morvane.app";
  auto app = AppBuilder().build(std::move(context));
  setenv("HOME", "/home/anna", 1);
  setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ((*app)->app_data_dir(), std::filesystem::path("/data/com.morvane.app"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ((*app)->app_data_dir(), std::filesystem::path("/home/anna/.local/share/com.morvane.app"));
  // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
  setenv("XDG_DATA_HOME", "rel", 1);
  EXPECT_EQ((*app)->app_data_dir(), std::filesystem::path("/home/anna/.local/share/com.morvane.app"));
}

}  // namespace
}  // namespace morvane::framework
