// file.h: whole files through the system calls, so that every failure (a folder where a file is
// expected included) comes back as the system's own error text (io_error.h) instead of as an empty
// or short file. A path holding a NUL is refused as an invalid argument: the system would cut it
// short and reach another file. All functions may run on any thread.
//
// Whole-file reads and writes take regular files only. The open itself never blocks (a named pipe
// without a writer or reader would hold the caller for good), and the kind of file is checked on
// the open descriptor, after the open, so a path that is swapped in between cannot slip past: a
// pipe, device or socket is refused with kNotRegularText, a folder with the system's "Is a
// directory". Reads stop at an upper size (too_large_text), so a file that keeps growing cannot
// fill the memory.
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

inline constexpr const char* kNotRegularText = "Not a regular file";
// The largest file a whole-file read takes unless the caller names another limit: 64 MiB.
inline constexpr size_t kWholeFileReadLimit = size_t{64} * 1024 * 1024;
// "File too large (more than <limit> bytes)".
std::string too_large_text(size_t limit);

// open(2) with O_CLOEXEC added.
Result<UniqueFd> open_file(const std::filesystem::path& path, int flags, mode_t mode = 0);

// The whole content of a regular file of at most `limit` bytes.
Result<std::string> read_all(const std::filesystem::path& path, size_t limit = kWholeFileReadLimit);
Result<std::vector<uint8_t>> read_all_bytes(const std::filesystem::path& path, size_t limit = kWholeFileReadLimit);

// Succeeds when nothing is at `path` or a regular file is (symbolic links followed); refuses
// anything else as described above. Looks with stat(2) only, so a pipe never holds the caller.
Result<void> require_regular_or_absent(const std::filesystem::path& path);

// Opens a regular file for writing, creating it with `mode` when missing and emptying it (only
// once it is known to be a regular file). Anything else is refused as described above.
Result<UniqueFd> open_regular_for_writing(const std::filesystem::path& path, mode_t mode);

// Writes every byte, going on after short writes and interruptions.
Result<void> write_all(int fd, std::string_view data);

// Creates or truncates the regular file `path` with `mode` and writes `data`. No folder is
// created; a failed write may leave the file partial.
Result<void> write_file(const std::filesystem::path& path, std::string_view data, mode_t mode);

// Renames `from` over `to` and syncs the folder, so that the rename survives a crash of the system.
Result<void> rename_durably(const std::filesystem::path& from, const std::filesystem::path& to);

// Replaces `path` by a file holding `data`, so that a crash leaves the old content or the new one,
// never a part: writes `tmp` (created with `mode`), syncs it, renames it over `path` and syncs the
// folder. On failure `path` is unchanged and `tmp` may remain.
Result<void> replace_file_durably(const std::filesystem::path& path, const std::filesystem::path& tmp,
                                  std::string_view data, mode_t mode);

// Copies the regular file `from` into `to` (created with `mode`, or emptied) and syncs it. A
// failure may leave `to` partial.
Result<void> copy_file_synced(const std::filesystem::path& from, const std::filesystem::path& to, mode_t mode);

// Copies `from` to `to` through `tmp`, as replace_file_durably writes: `to` is the old file or a
// whole copy, never a part.
Result<void> copy_file_durably(const std::filesystem::path& from, const std::filesystem::path& to,
                               const std::filesystem::path& tmp, mode_t mode);

// The process's file-creation mask as the system shows it (/proc/self/status), or nothing where
// it cannot be read. umask(2) reads it only by setting it, which would race with every other
// thread that creates a file meanwhile.
std::optional<mode_t> process_umask();

// Creates `path` and every missing parent with mode 0700, and takes group and other access from
// `path` itself when it already exists with them (parents that exist are left as they are).
Result<void> create_private_directories(const std::filesystem::path& path);

// Makes writes fail with ENOSPC once `bytes` more bytes have been written (the write that crosses
// the limit is cut short there); nothing turns it off again. Process-wide. Defined only in a
// build with the test seams (base/test_build.h).
void fail_writes_after_for_testing(std::optional<size_t> bytes);

}  // namespace morvane
