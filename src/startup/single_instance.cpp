/*
 * Keeps one process per data folder and lets a later start pass a request to the running one.
 * InstanceLock::acquire takes a non-blocking exclusive flock on the lock file and holds it through
 * the descriptor it keeps. ShowRequests::listen is meant to run only while that lock is held: it
 * removes any leftover socket file and binds a listening socket in its place. ask_running_to_show
 * connects to that socket and waits until the running process's take() accepts the connection and
 * writes the answer.
 */
#include "startup/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/io_error.h"

namespace morvane::startup {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAnswer = "shown\n";
constexpr int kAnswerWaitMs = 3000;

// The socket address of the folder, or nothing when its path does not fit.
std::optional<sockaddr_un> socket_address(const fs::path& data_dir) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = (data_dir / kShowSocketName).native();
  // The path must fit together with its terminating NUL, so on Linux, where sun_path has 108
  // bytes, a path of 107 bytes is the longest accepted. An embedded NUL is refused because it
  // would silently shorten the path.
  if (path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool same_user(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // SO_PEERCRED gives the uid of the connecting process. A failed lookup counts as another user.
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

Result<std::optional<InstanceLock>> InstanceLock::acquire(const fs::path& data_dir) {
  if (auto made = create_private_directories(data_dir); !made.ok()) return made.error();
  auto fd = open_file(data_dir / kLockFileName, O_RDWR | O_CREAT, 0600);
  if (!fd.ok()) return fd.error();
  while (::flock(fd->get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // EWOULDBLOCK means another process holds the lock, which is reported as the empty result
    // rather than as an error. The lock lasts as long as the returned InstanceLock keeps its
    // descriptor open.
    if (errno == EWOULDBLOCK) return std::optional<InstanceLock>();
    return last_io_error();
  }
  return std::optional<InstanceLock>(InstanceLock(std::move(*fd)));
}

Result<ShowRequests> ShowRequests::listen(const fs::path& data_dir) {
  auto address = socket_address(data_dir);
  if (!address) return io_error(std::error_code(ENAMETOOLONG, std::system_category()));
  // The socket is non-blocking so that take() can drain the pending connections and stop on EAGAIN
  // instead of waiting for the next one.
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.get() < 0) return last_io_error();
  // Only the lock holder gets here: a socket file that is there was left by a process that ended.
  ::unlink(address->sun_path);
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::listen(socket.get(), 4) != 0) {
    return last_io_error();
  }
  return ShowRequests(std::move(socket));
}

bool ShowRequests::take() {
  bool asked = false;
  for (;;) {
    UniqueFd connection(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (connection.get() < 0) {
      if (errno == EINTR) continue;
      // Any other accept error also ends the loop, with the answer so far.
      return asked;  // EAGAIN: nobody else is waiting
    }
    // A peer of another user, or one whose credentials cannot be read, is closed unanswered and
    // does not count as a request.
    if (!same_user(connection.get())) continue;
    asked = true;
    (void)::send(connection.get(), kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
  }
}

bool ask_running_to_show(const fs::path& data_dir) {
  auto address = socket_address(data_dir);
  if (!address) return false;
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0 || ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return false;
  }
  // The answer comes once the running program's main loop has taken the request.
  pollfd wait{socket.get(), POLLIN, 0};
  // poll returns 0 on timeout and -1 on error. Both count as no answer, after at most 3 seconds.
  if (::poll(&wait, 1, kAnswerWaitMs) <= 0) return false;
  char answer[16];
  ssize_t n = ::recv(socket.get(), answer, sizeof answer, 0);
  // The reply counts only if a single read returns exactly the 6 bytes "shown\n". A shorter,
  // longer or different reply gives false.
  return n == static_cast<ssize_t>(kAnswer.size()) && std::string_view(answer, kAnswer.size()) == kAnswer;
}

std::string already_running_text(const fs::path& data_dir) {
  return "Morvane is already running with the data folder " + data_dir.string() +
         "; only one Morvane can use it at a time";
}

}  // namespace morvane::startup
