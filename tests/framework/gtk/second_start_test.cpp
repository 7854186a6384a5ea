// A second start of the desktop program while one runs on the same data folder: the running one
// brings its window to the front and answers, and the second ends without a window of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "support/temp_dir.h"
#include "xvfb_display.h"

namespace morvane::gtk_test {
namespace {

class SecondStart : public testing::Test {
 protected:
  void SetUp() override {
    auto xvfb = XvfbDisplay::find_xvfb();
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed";
    display_ = std::make_unique<XvfbDisplay>(*xvfb);
    ASSERT_TRUE(display_->ok()) << "Xvfb did not start";
    ::mkdir((tmp_ / "run").c_str(), 0700);
  }
  std::string environment() const {
    return "env -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1 GTK_A11Y=none DISPLAY=" +
           display_->display() + " XDG_DATA_HOME='" + (tmp_ / "data").string() + "' XDG_RUNTIME_DIR='" +
           (tmp_ / "run").string() + "'";
  }

  testing_support::TempDir tmp_;
  std::unique_ptr<XvfbDisplay> display_;
};

TEST_F(SecondStart, ShowsTheRunningWindowInsteadOfASecondOne) {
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
  // One start, one log line: the second never ran the setup.
  std::string text = testing_support::read_file(log);
  size_t starts = 0;
  for (size_t at = 0; (at = text.find("Morvane started", at)) != std::string::npos; ++at) ++starts;
  EXPECT_EQ(starts, 1u);
}

}  // namespace
}  // namespace morvane::gtk_test
