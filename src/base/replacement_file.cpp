#include "base/replacement_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/io_error.h"

namespace morvane {
namespace fs = std::filesystem;

namespace {

constexpr int kNameAttempts = 16;

fs::path resolved_target(const fs::path& target) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
  fs::path real = fs::canonical(target, ec);
  return ec ? target : real;
}

// Twelve hex digits: the name only has to be new in its folder, O_EXCL makes sure it is.
std::string random_suffix(unsigned attempt) {
  unsigned char bytes[6] = {};
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    unsigned n = static_cast<unsigned>(getpid()) * 2654435761u + attempt;
    for (auto& b : bytes) b = static_cast<unsigned char>(n >>= 4);
  }
  char out[16];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                bytes[5]);
  return out;
}

// A rename would replace a file whatever its own permissions say; opening it for writing would not.
Result<void> require_replaceable(const fs::path& target) {
  if (auto regular = require_regular_or_absent(target); !regular.ok()) return regular.error();
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return last_io_error();
  return success();
}

}  // namespace

Result<ReplacementFile> ReplacementFile::create(const fs::path& target) {
  // The system would cut a path short at a NUL and write another file.
  if (target.native().find('\0') != std::string::npos)
    return io_error(std::make_error_code(std::errc::invalid_argument));
  fs::path real = resolved_target(target);
  if (auto replaceable = require_replaceable(real); !replaceable.ok()) return replaceable.error();
  std::string prefix = "." + real.filename().string() + ".";
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    fs::path temp = real.parent_path() / (prefix + random_suffix(attempt) + ".tmp");
    // 0666 before the umask, as for any file the user creates.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return ReplacementFile(std::move(real), std::move(temp), UniqueFd(fd));
    if (errno != EEXIST) return last_io_error();
  }
  return io_error(std::make_error_code(std::errc::file_exists));
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::exchange(other.temp_, {})), fd_(std::move(other.fd_)) {}

ReplacementFile::~ReplacementFile() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

Result<void> ReplacementFile::write(std::string_view content) { return write_all(fd_.get(), content); }

Result<void> ReplacementFile::commit() {
  // A writer that opened the file by name has replaced what fd_ points at: sync it by name.
  auto fd = open_file(temp_, O_RDONLY);
  if (!fd.ok()) return fd.error();
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
    ::fchmod(fd->get(), existing.st_mode & 07777);
  if (::fsync(fd->get()) != 0) return last_io_error();
  if (auto closed = fd->close(); !closed.ok()) return closed.error();
  // The target may have changed while the content was written.
  if (auto replaceable = require_replaceable(target_); !replaceable.ok()) return replaceable.error();
  if (auto renamed = rename_durably(temp_, target_); !renamed.ok()) return renamed.error();
  temp_.clear();
  return success();
}

Result<void> replace_whole_file(const fs::path& target, std::string_view content) {
  auto file = ReplacementFile::create(target);
  if (!file.ok()) return file.error();
  if (auto written = file->write(content); !written.ok()) return written.error();
  return file->commit();
}

}  // namespace morvane
