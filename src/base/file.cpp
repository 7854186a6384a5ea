/*
 * Wraps open, read, write, fsync and rename so that each failure comes back as a Result holding
 * the system's error text. Whole-file reads and writes go through open_regular, which opens
 * without blocking and then checks the kind of the open descriptor; read_whole then reads in 64
 * KiB chunks up to a limit. Durable replacement and copying write a temporary file, sync and close
 * it, rename it over the target and sync the folder. UniqueFd owns each descriptor, so every early
 * return closes it.
 */
#include "base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "base/io_error.h"
#include "base/test_build.h"

namespace morvane {
namespace fs = std::filesystem;

namespace {

#ifdef MORVANE_TEST_HOOKS
// Shared by all threads; only fail_writes_after_for_testing sets it, and only write_some spends
// it.
std::atomic<int64_t> write_budget{-1};  // bytes left before writes fail; -1: no limit
#endif

// Under a test budget, a write is cut to what is left and fails with ENOSPC once nothing is left.
// For example, a budget of 10 and a 25-byte write give a 10-byte write, and write_all's next call
// fails.
ssize_t write_some(int fd, const char* data, size_t size) {
#ifdef MORVANE_TEST_HOOKS
  int64_t budget = write_budget.load();
  if (budget >= 0) {
    if (budget == 0) {
      errno = ENOSPC;
      return -1;
    }
    size = std::min(size, static_cast<size_t>(budget));
    write_budget -= static_cast<int64_t>(size);
  }
#endif
  return ::write(fd, data, size);
}

// A folder keeps the system's own "Is a directory"; every other kind gets kNotRegularText.
Result<void> require_regular_mode(mode_t mode) {
  if (S_ISREG(mode)) return success();
  if (S_ISDIR(mode)) return io_error(std::error_code(EISDIR, std::system_category()));
  return CommandError{kNotRegularText, ErrorKind::kIo};
}

Result<void> require_regular(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return last_io_error();
  return require_regular_mode(info.st_mode);
}

// O_NONBLOCK keeps the open of a named pipe from waiting for its other end; on a regular file it
// changes nothing. O_NOCTTY keeps a terminal from becoming the process's own.
Result<UniqueFd> open_regular(const fs::path& path, int flags, mode_t mode) {
  if (path.native().find('\0') != std::string::npos) return io_error(std::error_code(EINVAL, std::system_category()));
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) {
    int error = errno;
    // A pipe that nobody reads refuses a non-blocking open for writing (ENXIO): say what it is.
    struct stat info {};
    if (error == ENXIO && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      return CommandError{kNotRegularText, ErrorKind::kIo};
    }
    return io_error(std::error_code(error, std::system_category()));
  }
  UniqueFd owned(fd);
  if (auto regular = require_regular(owned.get()); !regular.ok()) return regular.error();
  return owned;
}

template <class Bytes>
Result<Bytes> read_whole(const fs::path& path, size_t limit) {
  auto fd = open_regular(path, O_RDONLY, 0);
  if (!fd.ok()) return fd.error();
  Bytes bytes;
  struct stat info {};
  // A failed fstat or a size of 0 skips the early check and the reservation; the read loop below
  // still enforces the limit.
  if (::fstat(fd->get(), &info) == 0 && info.st_size > 0) {
    if (static_cast<uint64_t>(info.st_size) > limit) return CommandError{too_large_text(limit), ErrorKind::kIo};
    bytes.reserve(static_cast<size_t>(info.st_size));
  }
  char chunk[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd->get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_io_error();
    }
    if (n == 0) break;
    // The size was checked before the read; a file that grows meanwhile is stopped here.
    if (bytes.size() + static_cast<size_t>(n) > limit) return CommandError{too_large_text(limit), ErrorKind::kIo};
    // Reaching exactly the limit is accepted. With a limit of 100 and 90 bytes held, a 10-byte
    // chunk passes; a 20-byte chunk was refused above.
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

// fsync runs first so that a write error that shows only at sync is reported. If fsync fails, the
// descriptor stays open until the UniqueFd goes out of scope.
Result<void> sync_and_close(UniqueFd& fd) {
  if (::fsync(fd.get()) != 0) return last_io_error();
  return fd.close();
}

}  // namespace

std::string too_large_text(size_t limit) { return "File too large (more than " + std::to_string(limit) + " bytes)"; }

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without the self-move check, the descriptor would be closed and its stale number kept.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void> UniqueFd::close() {
  // fd_ becomes -1 before close runs, so the destructor never closes it again, even when close
  // fails. A second call closes -1 and reports EBADF.
  if (::close(std::exchange(fd_, -1)) != 0) return last_io_error();
  return success();
}

Result<UniqueFd> open_file(const fs::path& path, int flags, mode_t mode) {
  if (path.native().find('\0') != std::string::npos) return io_error(std::error_code(EINVAL, std::system_category()));
  // Unlike open_regular, this adds no O_NONBLOCK and checks nothing about the file's kind;
  // rename_durably opens folders with it.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) return last_io_error();
  return UniqueFd(fd);
}

Result<std::string> read_all(const fs::path& path, size_t limit) { return read_whole<std::string>(path, limit); }
Result<std::vector<uint8_t>> read_all_bytes(const fs::path& path, size_t limit) {
  return read_whole<std::vector<uint8_t>>(path, limit);
}

Result<void> require_regular_or_absent(const fs::path& path) {
  if (path.native().find('\0') != std::string::npos) return io_error(std::error_code(EINVAL, std::system_category()));
  struct stat info {};
  // Only ENOENT counts as absent; any other stat failure, such as a denied search of a parent
  // folder, returns its error.
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? success() : last_io_error();
  return require_regular_mode(info.st_mode);
}

Result<UniqueFd> open_regular_for_writing(const fs::path& path, mode_t mode) {
  auto fd = open_regular(path, O_WRONLY | O_CREAT, mode);
  if (!fd.ok()) return fd.error();
  // The file is emptied only after open_regular has accepted it as a regular file, not by O_TRUNC
  // in the open.
  if (::ftruncate(fd->get(), 0) != 0) return last_io_error();
  return fd;
}

Result<void> write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write_some(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_io_error();
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return success();
}

Result<void> write_file(const fs::path& path, std::string_view data, mode_t mode) {
  auto fd = open_regular_for_writing(path, mode);
  if (!fd.ok()) return fd.error();
  if (auto written = write_all(fd->get(), data); !written.ok()) return written.error();
  // Closed through close() so that a failure at close is returned; nothing is synced here, unlike
  // replace_file_durably.
  return fd->close();
}

Result<void> rename_durably(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return io_error(ec);
  // The rename itself is on disk only once the folder is; a folder that cannot be synced (some
  // file systems refuse) leaves the new file in place all the same.
  fs::path folder = to.parent_path().empty() ? fs::path(".") : to.parent_path();
  if (auto dir = open_file(folder, O_RDONLY | O_DIRECTORY); dir.ok()) (void)::fsync(dir->get());
  return success();
}

Result<void> replace_file_durably(const fs::path& path, const fs::path& tmp, std::string_view data, mode_t mode) {
  {
    auto fd = open_regular_for_writing(tmp, mode);
    if (!fd.ok()) return fd.error();
    if (auto written = write_all(fd->get(), data); !written.ok()) return written.error();
    if (auto synced = sync_and_close(*fd); !synced.ok()) return synced.error();
  }
  return rename_durably(tmp, path);
}

Result<void> copy_file_synced(const fs::path& from, const fs::path& to, mode_t mode) {
  auto in = open_regular(from, O_RDONLY, 0);
  if (!in.ok()) return in.error();
  auto out = open_regular_for_writing(to, mode);
  if (!out.ok()) return out.error();
  char chunk[64 * 1024];
  for (;;) {
    ssize_t n = ::read(in->get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_io_error();
    }
    if (n == 0) break;
    if (auto written = write_all(out->get(), std::string_view(chunk, static_cast<size_t>(n))); !written.ok()) {
      return written.error();
    }
  }
  return sync_and_close(*out);
}

Result<void> copy_file_durably(const fs::path& from, const fs::path& to, const fs::path& tmp, mode_t mode) {
  // A failed copy leaves `to` untouched, since only the finished, synced tmp is renamed over it.
  if (auto copied = copy_file_synced(from, tmp, mode); !copied.ok()) return copied.error();
  return rename_durably(tmp, to);
}

std::optional<mode_t> process_umask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("Umask:")) continue;
    const char* digits = line.c_str() + 6;
    char* end = nullptr;
    // For umask 022 the line reads "Umask:" then a tab and 0022. strtoul skips the tab and reads
    // the digits in base 8, giving 022.
    const unsigned long mask = std::strtoul(digits, &end, 8);
    // No digits, or a value above 0777, yields nothing, as does a status without the line.
    if (end == digits || mask > 0777) return std::nullopt;
    return static_cast<mode_t>(mask);
  }
  return std::nullopt;
}

Result<void> create_private_directories(const fs::path& path) {
  if (path.native().find('\0') != std::string::npos) return io_error(std::error_code(EINVAL, std::system_category()));
  fs::path partial;
  // Walks the path one part at a time: for /a/b it tries /, /a and /a/b. EEXIST is passed over, so
  // existing parents keep their modes.
  for (const fs::path& part : path) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return last_io_error();
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return last_io_error();
  if (!S_ISDIR(info.st_mode)) return io_error(std::error_code(ENOTDIR, std::system_category()));
  // Keeps only the owner bits, so 0755 becomes 0700 and any setuid, setgid or sticky bit is
  // dropped with them. A mode already without group and other access is left alone.
  if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), info.st_mode & 0700) != 0) return last_io_error();
  return success();
}

#ifdef MORVANE_TEST_HOOKS
void fail_writes_after_for_testing(std::optional<size_t> bytes) {
  // An empty argument sets -1, which write_some treats as no limit.
  write_budget = bytes ? static_cast<int64_t>(*bytes) : -1;
}
#endif

}  // namespace morvane
