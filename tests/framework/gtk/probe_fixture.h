// probe_fixture.h: the base of the tests that start the program (or its probe build) in a real
// WebKitGTK: a private X display, the test skipped when Xvfb is not installed, and a temporary
// folder for the program's data. The probe build exists only with the test seams; a test of it is
// skipped in any other build.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "support/temp_dir.h"
#include "xvfb_display.h"

namespace morvane::gtk_test {

class DisplayTest : public testing::Test {
 protected:
  // A test's own SetUp calls this first and returns when IsSkipped() or HasFatalFailure().
  void SetUp() override {
    auto xvfb = XvfbDisplay::find_xvfb();
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed";
    display_ = std::make_unique<XvfbDisplay>(*xvfb);
    ASSERT_TRUE(display_->ok()) << "Xvfb did not start";
  }

  testing_support::TempDir tmp_;
  std::unique_ptr<XvfbDisplay> display_;
};

#ifndef MORVANE_GTK_PROBE
#define MORVANE_GTK_PROBE ""  // never started: every ProbeTest is skipped first
#endif

class ProbeTest : public DisplayTest {
 protected:
  void SetUp() override {
    if (std::string_view(MORVANE_GTK_PROBE).empty()) GTEST_SKIP() << "the probe needs a build with MORVANE_TEST_HOOKS";
    DisplayTest::SetUp();
  }
};

// Runs `command` in a shell and returns all it wrote to its standard output; `*status` is the
// wait status.
inline std::string shell_output(const std::string& command, int* status) {
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  *status = ::pclose(pipe);
  return output;
}

// One line of what `out` gives (the program's output), waiting at most until `deadline`; false
// once the deadline has passed or the output has ended.
inline bool read_line(FILE* out, std::chrono::steady_clock::time_point deadline, std::string* line) {
  line->clear();
  const int fd = ::fileno(out);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd wait{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) <= 0) return false;
    char c;
    if (::read(fd, &c, 1) != 1) return false;
    if (c == '\n') return true;
    *line += c;
  }
}

}  // namespace morvane::gtk_test
