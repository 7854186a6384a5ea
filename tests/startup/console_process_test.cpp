// Drives the real executable, as scripts and the integration tests do.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "support/temp_dir.h"

namespace morvane {
namespace {

using testing_support::TempDir;

// The exit code and the full standard output and error of one run; code is -1 when the process did
// not exit normally.
struct Outcome {
  int code;
  std::string out, err;
};

// Writes input to a file and runs the executable through the shell with that file as stdin,
// capturing stdout and stderr into files. DISPLAY and WAYLAND_DISPLAY are removed so that no
// graphical session is found. XDG_DATA_HOME points into the temporary folder, so the log lands
// there. env and args are pasted in unquoted and must already be shell words, and the quoted paths
// must not contain a single quote.
Outcome run_morvane(const TempDir& tmp, const std::string& args, const std::string& input,
                    const std::string& env = "") {
  testing_support::write_file(tmp / "in", input);
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME='" + (tmp / "data").string() + "' " + env +
                        " '" MORVANE_EXE "' " + args + " < '" + (tmp / "in").string() + "' > '" +
                        (tmp / "out").string() + "' 2> '" + (tmp / "err").string() + "'";
  // std::system returns a wait status, which is decoded with WIFEXITED and WEXITSTATUS.
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing_support::read_file(tmp / "out"),
          testing_support::read_file(tmp / "err")};
}

// Each request is answered with one JSON line carrying its id, and an unknown cmd gets an err.
// close-window first emits the tray-minimized event and then reports the window hidden, while
// tray-click shows and focuses it. tray-quit answers and ends the run, so request 5 is never
// answered.
TEST(ConsoleProcess, SpeaksJsonLinesAndQuitsFromTheTray) {
  TempDir tmp;
  auto r = run_morvane(tmp, "--console",
                       "{\"id\":1,\"cmd\":\"no_such_command\",\"args\":{}}\n"
                       "{\"id\":2,\"host\":\"close-window\"}\n"
                       "{\"id\":3,\"host\":\"tray-click\"}\n"
                       "{\"id\":4,\"host\":\"tray-quit\"}\n"
                       "{\"id\":5,\"cmd\":\"never_read\"}\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"id\":1,\"err\":\"Command no_such_command not found\"}\n"
            "{\"event\":\"tray-minimized\",\"payload\":null}\n"
            "{\"id\":2,\"ok\":{\"focused\":false,\"visible\":false}}\n"
            "{\"id\":3,\"ok\":{\"focused\":true,\"visible\":true}}\n"
            "{\"id\":4,\"ok\":{\"focused\":true,\"visible\":true}}\n");
  // The start line is written to morvane.log inside the data folder named after the app
  // identifier.
  EXPECT_NE(
      testing_support::read_file(tmp / "data" / "com.morvane.app" / "morvane.log").find("[INFO] [app] Morvane started"),
      std::string::npos);
}

// Empty input ends the console loop with code 0 and no output.
TEST(ConsoleProcess, EndOfInputExitsZero) {
  TempDir tmp;
  auto r = run_morvane(tmp, "--console", "");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
}

// With no flag and no display, the program fails with exactly one line on stderr, and that line
// mentions --console.
TEST(ConsoleProcess, WithoutADisplayTheDesktopProgramNamesTheConsole) {
  TempDir tmp;
  auto r = run_morvane(tmp, "", "");
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("--console"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// A misspelled flag is refused with exit code 2 and the usage line.
TEST(ConsoleProcess, UnknownArgumentsAreRefused) {
  TempDir tmp;
  auto r = run_morvane(tmp, "--consol", "");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("usage: morvane [--console]"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace morvane
