// single_instance.h: one Morvane process per data folder. Two processes on one folder would each
// write the database and the files beside it without knowing of the other (a restore in one
// replaces the file under the other's open connection), so the running program holds an advisory
// lock (flock) on "morvane.lock" in the data folder for its whole life. The kernel drops the lock
// when the process ends, however it ends; no stale lock survives a crash.
//
// A desktop program also listens on the socket "morvane.sock" beside it. A later desktop start
// that finds the folder locked connects there, the running program shows and focuses its window
// and answers, and the later start ends without a window of its own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/file.h"
#include "base/result.h"

namespace morvane::startup {

// The exit code of a start that finds Morvane already running and cannot bring its window up.
inline constexpr int kAlreadyRunningExitCode = 3;

inline constexpr const char* kLockFileName = "morvane.lock";
inline constexpr const char* kShowSocketName = "morvane.sock";

class InstanceLock {
 public:
  // Creates the data folder (0700) and takes its lock. Nothing when another process holds it; an
  // error when the lock cannot be taken at all (the folder cannot be made or written).
  static Result<std::optional<InstanceLock>> acquire(const std::filesystem::path& data_dir);

 private:
  explicit InstanceLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

// The desktop program's end of the socket. Requests are taken on the main thread, when fd() is
// readable; each peer (only processes of the same user are answered) gets "shown" back.
class ShowRequests {
 public:
  // Fails when the socket cannot be made (its path is too long, for one); the program then runs
  // without it, and later starts only say that it is running.
  static Result<ShowRequests> listen(const std::filesystem::path& data_dir);

  int fd() const { return socket_.get(); }
  // Accepts and answers every waiting request; true when there was one.
  bool take();

 private:
  explicit ShowRequests(UniqueFd socket) : socket_(std::move(socket)) {}
  UniqueFd socket_;
};

// A later desktop start: asks the running program to show its window; true once it has answered.
bool ask_running_to_show(const std::filesystem::path& data_dir);

// What a start that finds the folder locked says on stderr.
std::string already_running_text(const std::filesystem::path& data_dir);
inline constexpr const char* kShownText = "Morvane is already running; its window has been brought to the front";

}  // namespace morvane::startup
