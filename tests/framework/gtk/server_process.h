// server_process.h: a server for one test, started by the test itself and stopped with it: a
// child process that writes one line to a pipe once it is ready (the display it serves, the
// address it listens on).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace morvane::gtk_test {

class ServerProcess {
 public:
  // Forks a child that runs `exec` with the pipe's write end, there to exec the server told to
  // report on that descriptor; then waits up to 20 seconds for the first line.
  explicit ServerProcess(const std::function<void(int report_fd)>& exec);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Without its line feed; empty when the server did not come up.
  const std::string& first_line() const { return first_line_; }

 private:
  pid_t pid_ = -1;
  std::string first_line_;
};

}  // namespace morvane::gtk_test
