/*
 * Forks the server as a child and reads its ready line from a pipe byte by byte, until a line
 * feed, end of output or 20 quiet seconds.
 */
#include "server_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvane::gtk_test {

ServerProcess::ServerProcess(const std::function<void(int report_fd)>& exec) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    exec(fds[1]);
    ::_exit(127);
  }
  ::close(fds[1]);
  pollfd wait{fds[0], POLLIN, 0};
  while (::poll(&wait, 1, 20000) > 0) {
    char c;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    first_line_ += c;
  }
  ::close(fds[0]);
}

ServerProcess::~ServerProcess() {
  // A failed pipe or fork leaves pid_ at -1: there is no child to signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace morvane::gtk_test
