#include "base/detached_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "base/io_error.h"
#include "base/session_bus_address.h"

namespace morvane {

Result<void> start_detached(std::string_view program, std::string_view argument) {
  if (std::error_code failed = spawn_detached(program, argument, ChildStderr::kInherit)) return io_error(failed);
  return success();
}

std::error_code spawn_detached(std::string_view program, std::string_view argument, ChildStderr child_stderr) {
  auto failed = [](int code) { return std::error_code(code, std::system_category()); };
  if (program.find('\0') != std::string_view::npos || argument.find('\0') != std::string_view::npos)
    return failed(EINVAL);
  posix_spawn_file_actions_t actions;
  if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) return failed(rc);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (child_stderr == ChildStderr::kDiscard)
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program_text(program);
  std::string argument_text(argument);
  char* argv[] = {program_text.data(), argument_text.data(), nullptr};
  // A helper may outlive this program (a browser the URL handler starts): it gets the session
  // bus the user's session gave, not a stand-in of this process.
  ChildEnvironment environment;
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program_text.c_str(), &actions, nullptr, argv, environment.get());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return failed(rc);
  auto reap = [pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  };
  try {
    std::thread(reap).detach();
  } catch (const std::system_error&) {
    reap();  // no thread to spare: these helpers hand off and end quickly, so wait here
  }
  return {};
}

}  // namespace morvane
