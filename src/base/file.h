// file.h: whole files through the system calls, so that every failure (a folder where a file is
// expected included) comes back as the system's own error text (io_error.h) instead of as an empty
// or short file. A path holding a NUL is refused as an invalid argument: the system would cut it
// short and reach another file. All functions may run on any thread.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace morvane {

// Owns one open file descriptor and closes it when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  // Closes now and reports the close: after writing, a failed close is a failed write.
  Result<void> close();

 private:
  int fd_ = -1;
};

// open(2) with O_CLOEXEC added.
Result<UniqueFd> open_file(const std::filesystem::path& path, int flags, mode_t mode = 0);

// The whole content of the file.
Result<std::string> read_all(const std::filesystem::path& path);
Result<std::vector<uint8_t>> read_all_bytes(const std::filesystem::path& path);

// Writes every byte, going on after short writes and interruptions.
Result<void> write_all(int fd, std::string_view data);

// Creates or truncates `path` with `mode` and writes `data`. No folder is created; a failed write
// may leave the file partial.
Result<void> write_file(const std::filesystem::path& path, std::string_view data, mode_t mode);

// Replaces `path` by a file holding `data`, so that a crash leaves the old content or the new one,
// never a part: writes `tmp` (created with `mode`), syncs it, renames it over `path` and syncs the
// folder. On failure `path` is unchanged and `tmp` may remain.
Result<void> replace_file_durably(const std::filesystem::path& path, const std::filesystem::path& tmp,
                                  std::string_view data, mode_t mode);

#ifdef MORVANE_TEST_HOOKS
// Makes writes fail with ENOSPC once `bytes` more bytes have been written (the write that crosses
// the limit is cut short there); nothing turns it off again. Process-wide.
void fail_writes_after_for_testing(std::optional<size_t> bytes);
#endif

}  // namespace morvane
