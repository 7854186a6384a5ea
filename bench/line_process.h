// line_process.h: a child program spoken to in lines over pipes, the way a script drives
// `morvane --console`: one request line in, one answer line out. Only for bench/.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane::bench {

class LineProcess {
 public:
  using Env = std::vector<std::pair<std::string, std::string>>;

  // Starts `argv` with `env` added to this process's environment; its stderr is this one's.
  // Nothing when it cannot be started.
  static std::unique_ptr<LineProcess> start(const std::vector<std::string>& argv, const Env& env = {});
  ~LineProcess();
  LineProcess(const LineProcess&) = delete;
  LineProcess& operator=(const LineProcess&) = delete;

  // Writes `line` and a line break, then returns the next whole line the child prints, without
  // its break; empty once the child's output has ended.
  std::string round_trip(std::string_view line);

  // The most memory the child has held resident so far (VmHWM), in bytes; -1 when unknown.
  int64_t peak_resident_bytes() const;

 private:
  LineProcess(pid_t pid, int in, int out) : pid_(pid), in_(in), out_(out) {}
  pid_t pid_;
  int in_;
  int out_;
  std::string pending_;  // what was read past the last line handed out
  std::vector<char> chunk_ = std::vector<char>(size_t{1} << 20);
};

}  // namespace morvane::bench
