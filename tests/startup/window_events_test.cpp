/*
 * Tests the handlers that connect window and tray events to the host. on_window_event prevents a
 * close request, hides the window and emits tray-minimized. on_tray_menu_event handles the show
 * and quit menu ids, and on_tray_icon_event shows and focuses the window on a left-button release.
 * Each test reads the FakeHost's call list to see what the handlers asked for, in order.
 */
#include "startup/window_events.h"

#include <gtest/gtest.h>

#include "fake_host.h"

namespace morvane::startup {
namespace {

using framework::TrayIconEvent;
using framework::WindowEvent;

class WindowEvents : public testing::Test {
 protected:
  // app_ is built before host_ attaches to it, as the member order requires; the icon has an empty
  // image, menu and tooltip and two null arguments.
  WindowEvents() : app_(std::move(*framework::AppBuilder().build(framework::AppContext{}))), host_(*app_) {
    icon_ = std::make_unique<framework::TrayIcon>(*app_, "tray-1", framework::Icon{}, framework::Menu{}, "", nullptr,
                                                  nullptr);
  }
  std::unique_ptr<framework::App> app_;
  startup_test::FakeHost host_;
  std::unique_ptr<framework::TrayIcon> icon_;
};

TEST_F(WindowEvents, CloseRequestHidesAndTellsTheFrontEnd) {
  WindowEvent close(WindowEvent::Kind::kCloseRequested);
  on_window_event(*host_.window("main"), close);
  // The close is prevented, the window is hidden and the event is emitted with a null payload.
  EXPECT_TRUE(close.close_prevented());
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"hide", "emit tray-minimized null"}));
  WindowEvent again(WindowEvent::Kind::kCloseRequested);
  on_window_event(*host_.window("main"), again);
  EXPECT_EQ(host_.calls.size(), 4u);  // one event per close request
}

TEST_F(WindowEvents, OtherWindowEventsAreIgnored) {
  // Focus, resize, move and destroy events leave the close flag untouched and call nothing on the
  // host.
  for (auto kind : {WindowEvent::Kind::kFocused, WindowEvent::Kind::kUnfocused, WindowEvent::Kind::kResized,
                    WindowEvent::Kind::kMoved, WindowEvent::Kind::kDestroyed}) {
    WindowEvent event(kind);
    on_window_event(*host_.window("main"), event);
    EXPECT_FALSE(event.close_prevented());
  }
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(WindowEvents, TrayMenuShowQuitAndOthers) {
  // show asks for show and then focus; ids are matched exactly, so Show and the empty id do
  // nothing, and quit requests exit code 0.
  on_tray_menu_event(*app_, {"show"});
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"show", "focus"}));
  host_.calls.clear();
  on_tray_menu_event(*app_, {"Show"});
  on_tray_menu_event(*app_, {""});
  EXPECT_TRUE(host_.calls.empty());
  on_tray_menu_event(*app_, {"quit"});
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"exit 0"}));
}

// When the host has no main window, both the menu's show and a default icon event do nothing and
// do not fail.
TEST_F(WindowEvents, ShowWithoutTheWindowDoesNothing) {
  host_.has_window = false;
  on_tray_menu_event(*app_, {"show"});
  on_tray_icon_event(*icon_, {});
  EXPECT_TRUE(host_.calls.empty());
}

struct IconCase {
  const char* name;
  TrayIconEvent event;
  bool shows;
};
using K = TrayIconEvent::Kind;
using B = TrayIconEvent::Button;
using S = TrayIconEvent::ButtonState;
// Only a click with the left button in its up state shows the window; a press, another button, a
// double click, or a pointer enter, move or leave with left up do not.
const IconCase kIconCases[] = {
    {"left_release_shows", {K::kClick, B::kLeft, S::kUp}, true},
    {"left_press_does_not", {K::kClick, B::kLeft, S::kDown}, false},
    {"right_release_does_not", {K::kClick, B::kRight, S::kUp}, false},
    {"middle_release_does_not", {K::kClick, B::kMiddle, S::kUp}, false},
    {"double_click_does_not", {K::kDoubleClick, B::kLeft, S::kUp}, false},
    {"enter_does_not", {K::kEnter, B::kLeft, S::kUp}, false},
    {"move_does_not", {K::kMove, B::kLeft, S::kUp}, false},
    {"leave_does_not", {K::kLeave, B::kLeft, S::kUp}, false},
};
// Reuses the WindowEvents fixture with a parameter, so each case starts with an empty call list.
class TrayIconClick : public WindowEvents, public testing::WithParamInterface<IconCase> {};
TEST_P(TrayIconClick, OnlyALeftReleaseShowsAndFocuses) {
  on_tray_icon_event(*icon_, GetParam().event);
  const std::vector<std::string> shown = {"show", "focus"};
  EXPECT_EQ(host_.calls, GetParam().shows ? shown : std::vector<std::string>());
}
INSTANTIATE_TEST_SUITE_P(All, TrayIconClick, testing::ValuesIn(kIconCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::startup
