/*
 * Reads files, writes files and makes folders with POSIX calls, reporting each failure through
 * file_error with the errno text. A whole-file write goes to a hidden temporary file beside the
 * target, is synced, and is then renamed over the target, so the target holds either the old
 * content or all of the new. An append opens the target itself with O_APPEND instead. Fd closes
 * its descriptor when it leaves scope, which covers every early return.
 */
#include "framework/fs_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "framework/fs_paths.h"

namespace morvane::framework {
namespace {

// Reads errno at the moment of the call, so it must run before anything else can change errno.
std::string reason() { return std::strerror(errno); }

// The process's file-creation mask, read without changing it (umask(2) would, for every thread).
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The value is octal: a line "Umask:\t0022" gives 022. stoul skips the tab before the digits.
    if (line.starts_with("Umask:")) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  // If the status file or its Umask line cannot be found, the mask falls back to 022.
  return 022;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

Result<void> append_to(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                       const WriteOptions& options) {
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC;
  if (options.create || options.create_new) flags |= O_CREAT;
  if (options.create_new) flags |= O_EXCL;
  // The mode only takes effect when O_CREAT actually creates the file, and the umask still applies
  // to it.
  Fd file{::open(path.c_str(), flags, options.mode.value_or(0666))};
  if (file.fd < 0) return file_error("writing", path, reason());
  auto written = write_all(file.fd, bytes, path);
  if (!written.ok()) return written;
  // The fsync makes a success reply mean the appended bytes have reached the disk.
  if (::fsync(file.fd) != 0) return file_error("writing", path, reason());
  return success();
}

}  // namespace

Result<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& path) {
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return file_error("reading", path, reason());
  struct stat info {};
  // A failed fstat is not treated as an error. `info` stays zeroed, so the reserve below is 0 and
  // the loop still reads to the end.
  if (::fstat(file.fd, &info) == 0 && S_ISDIR(info.st_mode)) return file_error("reading", path, "it is a folder");
  std::vector<uint8_t> bytes;
  // Files that report size 0 get no reserve but are still read fully, chunk by chunk, until read
  // returns 0.
  bytes.reserve(info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0);
  uint8_t chunk[65536];
  for (;;) {
    ssize_t n = ::read(file.fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return file_error("reading", path, reason());
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

Result<void> write_all(int fd, const std::vector<uint8_t>& bytes, const std::filesystem::path& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return file_error("writing", path, reason());
    // Short writes resume where they stopped. For 100 bytes where write returns 60, the next call
    // writes the remaining 40.
    done += static_cast<size_t>(n);
  }
  return success();
}

Result<void> write_whole_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                              const WriteOptions& options) {
  if (options.append) return append_to(path, bytes, options);
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && options.create_new) return file_error("writing", path, "the file exists already");
  // All of these checks use the stat taken above, so they see the path as it was at that moment.
  if (!exists && !options.create) return file_error("writing", path, "the file does not exist");
  if (exists && S_ISDIR(existing.st_mode)) return file_error("writing", path, "it is a folder");

  // For /a/b.txt this gives /a/.b.txt.XXXXXX. It sits in the same folder as the target so that the
  // rename below stays within one filesystem.
  std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  Fd file{::mkostemp(temp.data(), O_CLOEXEC)};
  if (file.fd < 0) return file_error("writing", path, reason());
  auto fail = [&](std::string why) {
    ::unlink(temp.c_str());
    return file_error("writing", path, why);
  };
  // The new file keeps the mode of the one it replaces; a new one gets the usual mode.
  const mode_t mode = options.mode.value_or(exists ? (existing.st_mode & 07777) : (0666 & ~current_umask()));
  // mkostemp creates the file with mode 0600, so the final mode has to be set explicitly before
  // the rename.
  if (::fchmod(file.fd, mode) != 0) return fail(reason());
  auto written = write_all(file.fd, bytes, path);
  if (!written.ok()) {
    ::unlink(temp.c_str());
    return written;
  }
  if (::fsync(file.fd) != 0) return fail(reason());
  // RENAME_NOREPLACE makes the rename fail if a file has appeared at `path` since the stat above,
  // which keeps create_new exclusive.
  const unsigned flags = options.create_new ? RENAME_NOREPLACE : 0;
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), flags) != 0) return fail(reason());
  return success();
}

Result<void> make_directory(const std::filesystem::path& path, bool recursive, std::optional<mode_t> mode) {
  const mode_t m = mode.value_or(0777);
  if (!recursive) {
    if (::mkdir(path.c_str(), m) != 0) return file_error("creating the folder", path, reason());
    return success();
  }
  std::filesystem::path partial;
  for (const auto& part : path) {
    partial /= part;
    // EEXIST lets existing ancestors pass: for /a/b/c, the calls for "/" and "/a" succeed when
    // those exist. A file at an inner part makes the next mkdir fail; a file at the last part is
    // caught by the stat below.
    if (::mkdir(partial.c_str(), m) == 0 || errno == EEXIST) continue;
    return file_error("creating the folder", path, reason());
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return file_error("creating the folder", path, "a file of that name is in the way");
  }
  return success();
}

}  // namespace morvane::framework
