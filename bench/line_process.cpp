/*
 * Runs a child program with pipes on its stdin and stdout and talks to it one line at a time.
 * start forks and execs the child; round_trip writes a request line and returns the next complete
 * output line, keeping any bytes read past it in pending_ for the next call. The destructor closes
 * the child's input and waits for it to exit. peak_resident_bytes reads the child's VmHWM from
 * /proc.
 */
#include "line_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace morvane::bench {

std::unique_ptr<LineProcess> LineProcess::start(const std::vector<std::string>& argv, const Env& env) {
  int to_child[2];
  int from_child[2];
  // O_CLOEXEC keeps these pipe ends out of any other program this process later execs; dup2 in the
  // child makes copies without that flag, so stdin and stdout survive execv.
  if (::pipe2(to_child, O_CLOEXEC) != 0) return nullptr;
  if (::pipe2(from_child, O_CLOEXEC) != 0) {
    ::close(to_child[0]);
    ::close(to_child[1]);
    return nullptr;
  }
  std::vector<char*> args;
  // The pointers borrow from `argv`, which stays alive until execv has copied them.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(to_child[0], STDIN_FILENO);
    ::dup2(from_child[1], STDOUT_FILENO);
    // setenv runs only in the forked child, so the parent's environment stays as it was.
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  // Large answers pass in fewer reads; the same for every child.
  (void)::fcntl(from_child[0], F_SETPIPE_SZ, 1 << 20);
  // On a failed fork, both remaining pipe ends are closed so no descriptors are left open.
  if (pid < 0) {
    ::close(to_child[1]);
    ::close(from_child[0]);
    return nullptr;
  }
  return std::unique_ptr<LineProcess>(new LineProcess(pid, to_child[1], from_child[0]));
}

LineProcess::~LineProcess() {
  ::close(in_);  // the end of input: the console waits for its tasks and exits
  ::close(out_);
  int status = 0;
  // Retries on EINTR so the child is always reaped and never left as a zombie.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

std::string LineProcess::round_trip(std::string_view line) {
  std::string request(line);
  request += '\n';
  // write may accept only part of the request, so the loop repeats until every byte is sent.
  for (size_t sent = 0; sent < request.size();) {
    ssize_t n = ::write(in_, request.data() + sent, request.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    sent += static_cast<size_t>(n);
  }
  // Resumes the search where the last one stopped: with pending_ "ab" and a read of "c\nd", the
  // search starts at 2, finds the break at 3, returns "abc" and leaves "d".
  size_t searched = 0;
  for (;;) {
    size_t end = pending_.find('\n', searched);
    if (end != std::string::npos) {
      std::string answer = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return answer;
    }
    searched = pending_.size();
    ssize_t n = ::read(out_, chunk_.data(), chunk_.size());
    if (n < 0 && errno == EINTR) continue;
    // End of output or a read error both give an empty answer.
    if (n <= 0) return {};
    pending_.append(chunk_.data(), static_cast<size_t>(n));
  }
}

int64_t LineProcess::peak_resident_bytes() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string field;
  while (status >> field) {
    if (field == "VmHWM:") {
      int64_t kib = -1;
      status >> kib;
      // VmHWM is reported in kB, so 2048 becomes 2097152 bytes.
      return kib < 0 ? -1 : kib * 1024;
    }
  }
  return -1;
}

}  // namespace morvane::bench
