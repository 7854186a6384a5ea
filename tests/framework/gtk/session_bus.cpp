/*
 * Writes a bus configuration into the given folder and starts dbus-daemon through ServerProcess,
 * which gives the child the pipe's write end; the address the daemon prints there becomes the
 * first line, and so address().
 */
#include "session_bus.h"

#include <unistd.h>

#include "support/temp_dir.h"

namespace morvane::gtk_test {
namespace {

// The bus's configuration, written into `folder`: a session bus listening there that lets
// everyone own names, send and eavesdrop.
std::filesystem::path write_bus_config(const std::filesystem::path& folder) {
  const auto config = folder / "bus.conf";
  // The daemon listens on a fresh socket in `folder` (unix:dir), accepts EXTERNAL authentication
  // only, and its default policy allows any send, name ownership and eavesdropping.
  testing_support::write_file(config,
                              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir=" +
                                  folder.string() +
                                  "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>\n");
  return config;
}

}  // namespace

SessionBus::SessionBus(const std::filesystem::path& folder)
    : server_([config = write_bus_config(folder)](int report_fd) {
        std::string config_arg = "--config-file=" + config.string();
        // The address goes to the pipe's write end, ending in a line feed; with --nofork the
        // daemon stays the forked child, so ServerProcess's SIGTERM reaches it.
        std::string print = "--print-address=" + std::to_string(report_fd);
        ::execlp("dbus-daemon", "dbus-daemon", config_arg.c_str(), print.c_str(), "--nofork", "--nopidfile",
                 static_cast<char*>(nullptr));
      }) {}

}  // namespace morvane::gtk_test
