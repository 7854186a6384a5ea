#include "finance/export_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/io_error.h"
#include "store/error_text.h"

namespace morvane::finance {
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

}  // namespace

Result<ExportFile> ExportFile::create(const fs::path& target) {
  // The system would cut a path short at a NUL and write another file.
  if (target.native().find('\0') != std::string::npos)
    return io_error(std::make_error_code(std::errc::invalid_argument));
  fs::path real = resolved_target(target);
  std::string prefix = "." + real.filename().string() + ".";
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    fs::path temp = real.parent_path() / (prefix + random_suffix(attempt) + ".tmp");
    // 0666 before the umask, as for any file the user creates.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return ExportFile(std::move(real), std::move(temp), UniqueFd(fd));
    if (errno != EEXIST) return last_io_error();
  }
  return io_error(std::make_error_code(std::errc::file_exists));
}

ExportFile::ExportFile(ExportFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::exchange(other.temp_, {})), fd_(std::move(other.fd_)) {}

ExportFile::~ExportFile() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

Result<void> ExportFile::write(std::string_view content) { return write_all(fd_.get(), content); }

Result<void> ExportFile::commit() {
  // A writer that opened the file by name has replaced what fd_ points at: sync it by name.
  auto fd = open_file(temp_, O_RDONLY);
  if (!fd.ok()) return fd.error();
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
    ::fchmod(fd->get(), existing.st_mode & 07777);
  if (::fsync(fd->get()) != 0) return last_io_error();
  if (auto closed = fd->close(); !closed.ok()) return closed.error();
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return last_io_error();
  temp_.clear();
  // The rename lasts through a crash only once the folder is synced; a folder that cannot be
  // synced leaves the new file in place all the same.
  fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
  if (auto dir = open_file(folder, O_RDONLY | O_DIRECTORY); dir.ok()) (void)::fsync(dir->get());
  return success();
}

Result<void> write_export_file(const fs::path& target, std::string_view content) {
  auto file = ExportFile::create(target);
  if (!file.ok()) return store::write_error_text(file.error());
  if (auto written = file->write(content); !written.ok()) return store::write_error_text(written.error());
  if (auto committed = file->commit(); !committed.ok()) return store::write_error_text(committed.error());
  return success();
}

}  // namespace morvane::finance
