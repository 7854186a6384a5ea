#include "finance/export_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "store/error_text.h"

namespace morvane::finance {
namespace {

std::error_code last_error() { return std::error_code(errno, std::system_category()); }

std::filesystem::path resolved_target(const std::filesystem::path& target) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) return target;
  auto real = std::filesystem::canonical(target, ec);
  return ec ? target : real;
}

std::string random_suffix() {
  unsigned char bytes[6] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    static unsigned counter = 0;
    auto n = ++counter ^ static_cast<unsigned>(getpid());
    for (auto& b : bytes) b = static_cast<unsigned char>(n >>= 3);
  }
  char out[16];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                bytes[5]);
  return out;
}

void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // the rename is in place either way; this only makes it last through a crash
  ::close(fd);
}

}  // namespace

std::error_code ExportFile::create(const std::filesystem::path& target, ExportFile& out) {
  out.target_ = resolved_target(target);
  std::filesystem::path folder = out.target_.parent_path();
  std::string base = "." + out.target_.filename().string() + ".";
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::filesystem::path temp = folder / (base + random_suffix() + ".tmp");
    // 0666 before the umask, as for any file the user creates.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      out.temp_ = std::move(temp);
      out.fd_ = fd;
      return {};
    }
    if (errno != EEXIST) return last_error();
  }
  return std::make_error_code(std::errc::file_exists);
}

ExportFile::ExportFile(ExportFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)), fd_(other.fd_), committed_(other.committed_) {
  other.fd_ = -1;
  other.temp_.clear();
}

ExportFile::~ExportFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

std::error_code ExportFile::write_all(std::string_view content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd_, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

std::error_code ExportFile::commit() {
  // A writer that opened the file by name has replaced what fd_ points at: sync by name.
  int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return last_error();
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    ::fchmod(fd, existing.st_mode & 07777);
  }
  int synced = ::fsync(fd);
  int sync_errno = errno;
  ::close(fd);
  if (synced != 0) return std::error_code(sync_errno, std::system_category());
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return last_error();
  committed_ = true;
  sync_folder(target_.parent_path());
  return {};
}

Result<void> write_export_file(const std::filesystem::path& target, std::string_view content) {
  ExportFile file;
  if (auto ec = ExportFile::create(target, file)) return store::write_error_text(ec);
  if (auto ec = file.write_all(content)) return store::write_error_text(ec);
  if (auto ec = file.commit()) return store::write_error_text(ec);
  return success();
}

}  // namespace morvane::finance
