#include "base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "base/io_error.h"

namespace morvane {
namespace fs = std::filesystem;

namespace {

#ifdef MORVANE_TEST_HOOKS
std::atomic<int64_t> write_budget{-1};  // bytes left before writes fail; -1: no limit
#endif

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

template <class Bytes>
Result<Bytes> read_whole(const fs::path& path) {
  auto fd = open_file(path, O_RDONLY);
  if (!fd.ok()) return fd.error();
  Bytes bytes;
  struct stat info {};
  if (::fstat(fd->get(), &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
  char chunk[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd->get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_io_error();  // a folder opens, but reading it fails with EISDIR
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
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
  if (::close(std::exchange(fd_, -1)) != 0) return last_io_error();
  return success();
}

Result<UniqueFd> open_file(const fs::path& path, int flags, mode_t mode) {
  if (path.native().find('\0') != std::string::npos) return io_error(std::error_code(EINVAL, std::system_category()));
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) return last_io_error();
  return UniqueFd(fd);
}

Result<std::string> read_all(const fs::path& path) { return read_whole<std::string>(path); }
Result<std::vector<uint8_t>> read_all_bytes(const fs::path& path) { return read_whole<std::vector<uint8_t>>(path); }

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
  auto fd = open_file(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (!fd.ok()) return fd.error();
  if (auto written = write_all(fd->get(), data); !written.ok()) return written.error();
  return fd->close();
}

Result<void> replace_file_durably(const fs::path& path, const fs::path& tmp, std::string_view data, mode_t mode) {
  {
    auto fd = open_file(tmp, O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (!fd.ok()) return fd.error();
    if (auto written = write_all(fd->get(), data); !written.ok()) return written.error();
    if (::fsync(fd->get()) != 0) return last_io_error();
    if (auto closed = fd->close(); !closed.ok()) return closed.error();
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) return io_error(ec);
  // The rename itself is on disk only once the folder is; a folder that cannot be synced (some
  // file systems refuse) leaves the new file in place all the same.
  fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (auto dir = open_file(folder, O_RDONLY | O_DIRECTORY); dir.ok()) (void)::fsync(dir->get());
  return success();
}

#ifdef MORVANE_TEST_HOOKS
void fail_writes_after_for_testing(std::optional<size_t> bytes) {
  write_budget = bytes ? static_cast<int64_t>(*bytes) : -1;
}
#endif

}  // namespace morvane
